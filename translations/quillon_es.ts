<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>Advice</name>
    <message>
        <source>Most Windows software and most software on %1 allow you to multitask (do other things) while it is running.</source>
        <translation>La mayoría de los programas de Windows y de los programas de %1 le permiten hacer otras cosas mientras se ejecutan.</translation>
    </message>
    <message>
        <source>This software is an exception. This software uses a lot of resources. Please allow the software to run without multitasking so that it does not crash.</source>
        <translation>Este programa es una excepción: consume muchos recursos. Déjelo trabajar sin hacer otras tareas a la vez, para que no falle.</translation>
    </message>
    <message>
        <source>Please walk away from the computer and do something else if you are tempted to multitask.</source>
        <translation>Si siente la tentación de hacer otras cosas a la vez, aléjese del ordenador y dedíquese a otra cosa.</translation>
    </message>
</context>
<context>
    <name>AudioFormat</name>
    <message>
        <source>M4B (audiobook)</source>
        <translation>M4B (audiolibro)</translation>
    </message>
    <message>
        <source>M4B, the audiobook players&apos; AAC in MP4 with chapters, tags and cover</source>
        <translation>M4B, el AAC en MP4 de los reproductores de audiolibros, con capítulos, etiquetas y portada</translation>
    </message>
    <message>
        <source>MP3 (any player)</source>
        <translation>MP3 (universal)</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Ninguno</translation>
    </message>
</context>
<context>
    <name>Batch</name>
    <message>
        <source>No files added.</source>
        <translation>No se ha añadido ningún archivo.</translation>
    </message>
    <message>
        <source>Folder does not exist. Please select another folder.</source>
        <translation>La carpeta no existe. Seleccione otra carpeta.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>skipped %1: %2</source>
        <translation>omitido %1: %2</translation>
    </message>
    <message>
        <source>no documents in folder %1</source>
        <translation>no hay documentos en la carpeta %1</translation>
    </message>
    <message>
        <source>cannot read the list %1: %2</source>
        <translation>no se puede leer la lista %1: %2</translation>
    </message>
    <message>
        <source>the stored setting &quot;%1&quot; cannot be used (%2); its default applies</source>
        <translation>la configuración guardada «%1» no se puede usar (%2); se aplica su valor predeterminado</translation>
    </message>
    <message>
        <source>--jobs %1 is more than the limit of open files (%2) leaves room for; %3 are used</source>
        <translation>--jobs %1 supera lo que permite el límite de archivos abiertos (%2); se usan %3</translation>
    </message>
    <message>
        <source>no voice %1 (see --list-voices)</source>
        <translation>no hay ninguna voz %1 (consulte --list-voices)</translation>
    </message>
    <message>
        <source>cannot read the pronunciation list %1: %2</source>
        <translation>no se puede leer la lista de pronunciación %1: %2</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>no es un archivo</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>el archivo no existe</translation>
    </message>
    <message>
        <source>the speech engine cannot be reached: %1</source>
        <translation>no se puede acceder al motor de voz: %1</translation>
    </message>
    <message>
        <source>the batch did not start</source>
        <translation>el lote no se inició</translation>
    </message>
    <message>
        <source>the batch was stopped</source>
        <translation>el lote se detuvo</translation>
    </message>
    <message>
        <source>no %1 for %2: %3</source>
        <translation>sin %1 para %2: %3</translation>
    </message>
    <message>
        <source>the list of MP3s could not be written to standard output</source>
        <translation>no se pudo escribir la lista de MP3 en la salida estándar</translation>
    </message>
    <message>
        <source>%1, or %2</source>
        <translation>%1 o %2</translation>
    </message>
    <message>
        <source>what each document&apos;s speech is saved as: %1 (default: the stored &quot;Audio Format&quot;, else %2)</source>
        <translation>cómo se guarda la voz de cada documento: %1 (predeterminado: el «Audio Format» guardado; si no, %2)</translation>
    </message>
    <message>
        <source>Converts word-processor documents (and folders of them) into spoken MP3 files,
one MP3 per document, named after it. Each MP3 written is printed on standard
output; progress and the reason for every document without an MP3 go to
standard error. Settings left out are read from the window&apos;s stored settings.
</source>
        <translation>Convierte documentos de texto (y carpetas con ellos) en archivos MP3 hablados,
un MP3 por documento, con su nombre. Cada MP3 escrito se muestra en la salida
estándar; el progreso y el motivo de cada documento sin MP3 van a la salida de
errores. Los ajustes no indicados se leen de la configuración guardada de la
ventana.
</translation>
    </message>
    <message>
        <source>Options:
</source>
        <translation>Opciones:
</translation>
    </message>
    <message>
        <source>  --out DIR            write the MP3s into DIR
</source>
        <translation>  --out DIR            escribir los MP3 en DIR
</translation>
    </message>
    <message>
        <source>  --beside             write each MP3 beside its document
</source>
        <translation>  --beside             escribir cada MP3 junto a su documento
</translation>
    </message>
    <message>
        <source>  --voice NAME|KEY|INDEX
                       the voice, by name, key or number in --list-voices;
                       auto: each document in a voice of its own language
</source>
        <translation>  --voice NAME|KEY|INDEX
                       la voz, por nombre, clave o número en --list-voices;
                       auto: cada documento con una voz de su propio idioma
</translation>
    </message>
    <message>
        <source>  --volume 0..100      the volume
</source>
        <translation>  --volume 0..100      el volumen
</translation>
    </message>
    <message>
        <source>  --rate -10..10       the speaking rate (0 is the voice&apos;s normal speed)
</source>
        <translation>  --rate -10..10       la velocidad del habla (0 es la normal de la voz)
</translation>
    </message>
    <message>
        <source>  --list-voices        print the voices: number, name, key, engine and
                       language, a tab between
</source>
        <translation>  --list-voices        mostrar las voces: número, nombre, clave, motor e
                       idioma, separados por tabuladores
</translation>
    </message>
    <message>
        <source>  --voices-dir DIR     also list the Piper voices in DIR (NAME.onnx with
                       NAME.onnx.json; default: the stored &quot;Voices Folder&quot;)
</source>
        <translation>  --voices-dir DIR     listar también las voces de Piper en DIR (NAME.onnx con
                       NAME.onnx.json; predeterminado: el «Voices Folder» guardado)
</translation>
    </message>
    <message>
        <source>  --files-from FILE    also convert the paths listed in FILE, one a line
                       (&quot;-&quot;: standard input)
</source>
        <translation>  --files-from FILE    convertir también las rutas de FILE, una por línea
                       («-»: entrada estándar)
</translation>
    </message>
    <message>
        <source>  -0, --null           the list of --files-from is NUL-separated
</source>
        <translation>  -0, --null           la lista de --files-from está separada por NUL
</translation>
    </message>
    <message>
        <source>  --skip-existing      leave out each document whose MP3 already exists and
                       speaks it as it is now (counted as converted)
</source>
        <translation>  --skip-existing      omitir cada documento cuyo MP3 ya existe y lo lee tal
                       como está ahora (cuenta como convertido)
</translation>
    </message>
    <message>
        <source>  --lexicon FILE       the pronunciation list to use in place of the user&apos;s
                       &quot;pronunciations.txt&quot; (lines &quot;written = spoken&quot;)
</source>
        <translation>  --lexicon FILE       la lista de pronunciación que se usa en lugar del
                       «pronunciations.txt» del usuario (líneas «escrito = dicho»)
</translation>
    </message>
    <message>
        <source>  --jobs N             encode with N programs at once (default: one per core,
                       here %1); the MP3s are the same for every N
</source>
        <translation>  --jobs N             codificar con N programas a la vez (predeterminado: uno
                       por núcleo, aquí %1); los MP3 son iguales con cualquier N
</translation>
    </message>
    <message>
        <source>  --cache-size SIZE    keep at most SIZE (&quot;2G&quot;, &quot;500M&quot;, bytes) of encoded
                       pieces in the cache shared with the window, so a
                       stopped or edited document is spoken again only where
                       its text is new (default: the stored &quot;Piece Cache Size&quot;,
                       else 2G)
</source>
        <translation>  --cache-size SIZE    guardar como máximo SIZE («2G», «500M», bytes) de trozos
                       codificados en la caché compartida con la ventana, para
                       que un documento detenido o editado solo se vuelva a
                       leer donde su texto es nuevo (predeterminado: el «Piece
                       Cache Size» guardado; si no, 2G)
</translation>
    </message>
    <message>
        <source>  --no-cache           neither use nor fill the piece cache
</source>
        <translation>  --no-cache           no usar ni llenar la caché de trozos
</translation>
    </message>
    <message>
        <source>                       also write subtitles that follow the speech beside each
                       audio file, named after it: NAME.srt or NAME.lrc
                       (default: the stored &quot;Subtitles&quot;, else none)
</source>
        <translation>                       escribir también subtítulos que siguen la voz junto a
                       cada archivo de audio, con su nombre: NAME.srt o NAME.lrc
                       (predeterminado: los «Subtitles» guardados; si no, ninguno)
</translation>
    </message>
    <message>
        <source>  --json               print one JSON object a line on standard output, one
                       per document as it finishes, in place of the MP3 paths:
                       &quot;document&quot;, &quot;status&quot; (&quot;converted&quot;, &quot;failed&quot;,
                       &quot;skipped&quot; or &quot;stopped&quot;), &quot;mp3&quot;, &quot;reason&quot; and &quot;seconds&quot;
                       (the audio&apos;s length), &quot;files&quot; (&quot;audio&quot;, and
                       &quot;subtitles&quot; when written) and
                       &quot;metadata&quot; (the document&apos;s own &quot;title&quot;, &quot;author&quot;,
                       &quot;language&quot;, and &quot;cover&quot;: true when its tag has the
                       cover); a field that does not apply is null
</source>
        <translation>  --json               mostrar un objeto JSON por línea en la salida estándar,
                       uno por documento al terminar, en lugar de las rutas de
                       los MP3: &quot;document&quot;, &quot;status&quot; (&quot;converted&quot;, &quot;failed&quot;,
                       &quot;skipped&quot; o &quot;stopped&quot;), &quot;mp3&quot;, &quot;reason&quot; y &quot;seconds&quot;
                       (la duración del audio), &quot;files&quot; (&quot;audio&quot; y, si se
                       escriben, &quot;subtitles&quot;) y &quot;metadata&quot; (&quot;title&quot;, &quot;author&quot;,
                       &quot;language&quot; del propio documento, y &quot;cover&quot;: true si su
                       etiqueta tiene la portada); un campo que no procede es null
</translation>
    </message>
    <message>
        <source>  -q, --quiet          print nothing on standard error but errors
</source>
        <translation>  -q, --quiet          no mostrar en la salida de errores más que errores
</translation>
    </message>
    <message>
        <source>  -h, --help           print this help and exit
</source>
        <translation>  -h, --help           mostrar esta ayuda y salir
</translation>
    </message>
    <message>
        <source>  --version            print the version and exit
</source>
        <translation>  --version            mostrar la versión y salir
</translation>
    </message>
    <message>
        <source>  --                   what follows are paths, even when they begin with -
</source>
        <translation>  --                   lo que sigue son rutas, aunque empiecen por -
</translation>
    </message>
    <message>
        <source>A folder is searched as a folder dropped on the window&apos;s list is. On a
terminal, progress is one line that updates in place; elsewhere it is one
line per document.
Paths are printed with their control characters escaped (\n, \t, \xHH)
and a backslash doubled, so each path stays on one line.
</source>
        <translation>Una carpeta se recorre igual que una carpeta soltada en la lista de la ventana.
En un terminal, el progreso es una línea que se actualiza en su sitio; en otro
caso, una línea por documento.
Las rutas se muestran con sus caracteres de control escapados (\n, \t, \xHH)
y la barra invertida duplicada, para que cada ruta quede en una línea.
</translation>
    </message>
    <message>
        <source>Exit status:
  0  every document was converted
  1  at least one document gave no MP3
  2  the command line was wrong
</source>
        <translation>Estado de salida:
  0  se convirtieron todos los documentos
  1  al menos un documento no dio ningún MP3
  2  la línea de órdenes era incorrecta
</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 necesita un valor</translation>
    </message>
    <message>
        <source>%1 takes a whole number from %2 to %3</source>
        <translation>%1 admite un número entero de %2 a %3</translation>
    </message>
    <message>
        <source>%1 takes a size such as 2G, 500M or a number of bytes</source>
        <translation>%1 admite un tamaño como 2G, 500M o un número de bytes</translation>
    </message>
    <message>
        <source>%1 takes %2</source>
        <translation>%1 admite %2</translation>
    </message>
    <message>
        <source>or</source>
        <translation>o</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>opción desconocida %1</translation>
    </message>
    <message>
        <source>--out and --beside exclude each other</source>
        <translation>--out y --beside se excluyen mutuamente</translation>
    </message>
    <message>
        <source>-0 goes with --files-from</source>
        <translation>-0 va con --files-from</translation>
    </message>
    <message>
        <source>--cache-size and --no-cache exclude each other</source>
        <translation>--cache-size y --no-cache se excluyen mutuamente</translation>
    </message>
    <message>
        <source>no document given</source>
        <translation>no se ha indicado ningún documento</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>quedan %1</translation>
    </message>
</context>
<context>
    <name>DocumentList</name>
    <message>
        <source>You&apos;ve selected too many files to add.</source>
        <translation>Ha seleccionado demasiados archivos para añadir.</translation>
    </message>
    <message>
        <source>Please try adding via the &quot;Add All&quot; button.</source>
        <translation>Pruebe a añadirlos con el botón «Añadir todo de una carpeta».</translation>
    </message>
    <message>
        <source>Add File(s) - Use Ctrl &amp; Shift to select multiple files</source>
        <translation>Añadir archivo(s) - Use Ctrl y Mayús para seleccionar varios archivos</translation>
    </message>
    <message>
        <source>Enter file extension to load:</source>
        <translation>Escriba la extensión de los archivos que desea cargar:</translation>
    </message>
    <message>
        <source>(* for all files, txt for all txt files, doc for all doc files, etc.)</source>
        <translation>(* para todos los archivos, txt para todos los archivos txt, doc para todos los archivos doc, etc.)</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Seleccione una carpeta:</translation>
    </message>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>¿Desea que el programa abra la carpeta donde están guardados estos archivos de ejemplo (para verlos antes de trabajar con ellos)?</translation>
    </message>
    <message>
        <source>Move &amp;Up</source>
        <translation>Mover &amp;arriba</translation>
    </message>
    <message>
        <source>Move &amp;Down</source>
        <translation>Mover a&amp;bajo</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Quitar</translation>
    </message>
</context>
<context>
    <name>EndReport</name>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Detalles</translation>
    </message>
    <message>
        <source>&amp;Open Folder</source>
        <translation>&amp;Abrir carpeta</translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>in %1 at line %2</source>
        <translation>en %1, línea %2</translation>
    </message>
    <message>
        <source>Please email screenshot of this message to %1</source>
        <translation>Envíe una captura de pantalla de este mensaje por correo electrónico a %1</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Error de la aplicación</translation>
    </message>
</context>
<context>
    <name>Extraction</name>
    <message>
        <source>Error 842001. A normal instance of the word processor (LibreOffice) could not be created.</source>
        <translation>Error 842001. No se pudo crear una instancia normal del procesador de textos (LibreOffice).</translation>
    </message>
    <message>
        <source>1. Please make sure LibreOffice Writer is installed on this computer.</source>
        <translation>1. Asegúrese de que LibreOffice Writer está instalado en este equipo.</translation>
    </message>
    <message>
        <source>2. Please open LibreOffice Writer normally and make sure a blank document opens immediately without any interrupting window (such as a LibreOffice Writer file recovery window).</source>
        <translation>2. Abra LibreOffice Writer de la forma habitual y compruebe que se abre enseguida un documento en blanco sin ninguna ventana que lo interrumpa (como la ventana de recuperación de archivos de LibreOffice Writer).</translation>
    </message>
    <message>
        <source>3. Please make sure that when you double-click on a DOC or DOCX file that LibreOffice Writer opens normally without any interrupting messages.</source>
        <translation>3. Compruebe que, al hacer doble clic en un archivo DOC o DOCX, LibreOffice Writer se abre con normalidad sin mensajes que lo interrumpan.</translation>
    </message>
    <message>
        <source>4. All versions of LibreOffice Writer are supported by this software except for the rare Starter and Student editions.</source>
        <translation>4. Este programa admite todas las versiones de LibreOffice Writer salvo las poco comunes ediciones Starter y Student.</translation>
    </message>
</context>
<context>
    <name>FileDialog</name>
    <message>
        <source>Documents and Books</source>
        <translation>Documentos y libros</translation>
    </message>
    <message>
        <source>Word Documents</source>
        <translation>Documentos de Word</translation>
    </message>
    <message>
        <source>All Files</source>
        <translation>Todos los archivos</translation>
    </message>
</context>
<context>
    <name>Lexicon</name>
    <message>
        <source>not UTF-8 text</source>
        <translation>no es texto UTF-8</translation>
    </message>
    <message>
        <source>no &quot;=&quot; between the written and the spoken form</source>
        <translation>falta «=» entre la forma escrita y la hablada</translation>
    </message>
    <message>
        <source>no written form before &quot;=&quot;</source>
        <translation>falta la forma escrita antes de «=»</translation>
    </message>
    <message>
        <source>no spoken form after &quot;=&quot;</source>
        <translation>falta la forma hablada después de «=»</translation>
    </message>
    <message>
        <source>line %1: %2, left out</source>
        <translation>línea %1: %2, omitida</translation>
    </message>
    <message>
        <source>Some lines of the pronunciation list were left out; the others apply.</source>
        <translation>Se omitieron algunas líneas de la lista de pronunciación; las demás se aplican.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source> Word File(s)</source>
        <translation> Archivo(s) de Word</translation>
    </message>
    <message>
        <source> Folder</source>
        <translation> Carpeta</translation>
    </message>
    <message>
        <source>The list cannot change while its documents are converted.</source>
        <translation>La lista no puede cambiar mientras se convierten sus documentos.</translation>
    </message>
    <message>
        <source>&amp;Start Converting To MP3</source>
        <translation>&amp;Iniciar conversión a MP3</translation>
    </message>
    <message>
        <source>&amp;Stop Converting</source>
        <translation>&amp;Detener conversión</translation>
    </message>
    <message>
        <source>&amp;Add Word Files</source>
        <translation>Añadir &amp;archivos de Word</translation>
    </message>
    <message>
        <source>Add All Word Files In &amp;Folder</source>
        <translation>Añadir todo de una &amp;carpeta</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation>&amp;Vaciar lista</translation>
    </message>
    <message>
        <source>&amp;Load Sample/Example Files</source>
        <translation>Cargar archivos de &amp;ejemplo</translation>
    </message>
    <message>
        <source>Volu&amp;me Control</source>
        <translation>Vol&amp;umen</translation>
    </message>
    <message>
        <source>S&amp;peed of Speech</source>
        <translation>Ve&amp;locidad del habla</translation>
    </message>
    <message>
        <source>&amp;Test Speed</source>
        <translation>&amp;Probar</translation>
    </message>
    <message>
        <source>Voice &amp;Used</source>
        <translation>V&amp;oz utilizada</translation>
    </message>
    <message>
        <source>&amp;Refresh List</source>
        <translation>&amp;Recargar</translation>
    </message>
    <message>
        <source>Add &amp;Voices</source>
        <translation>+ Voce&amp;s</translation>
    </message>
    <message>
        <source>Add La&amp;ng</source>
        <translation>+ Idio&amp;mas</translation>
    </message>
    <message>
        <source>Save results to this f&amp;older:</source>
        <translation>&amp;Guardar en esta carpeta:</translation>
    </message>
    <message>
        <source>Save results &amp;in folder of original file</source>
        <translation>Guardar e&amp;n la carpeta del original</translation>
    </message>
    <message>
        <source>Au&amp;dio file:</source>
        <translation>&amp;Formato:</translation>
    </message>
    <message>
        <source>Subtitl&amp;es:</source>
        <translation>Sub&amp;títulos:</translation>
    </message>
    <message>
        <source>Documents to convert</source>
        <translation>Documentos que convertir</translation>
    </message>
    <message>
        <source>Each document by its full path, converted in this order. Delete removes the selected document; files and folders can be dropped here.</source>
        <translation>Cada documento con su ruta completa, convertidos en este orden. Supr quita el documento seleccionado; puede soltar aquí archivos y carpetas.</translation>
    </message>
    <message>
        <source>Choose documents to add to the list</source>
        <translation>Elegir documentos para añadir a la lista</translation>
    </message>
    <message>
        <source>Add every document of one kind in a folder and in the folders inside it</source>
        <translation>Añadir todos los documentos de un tipo de una carpeta y de sus subcarpetas</translation>
    </message>
    <message>
        <source>Remove every document from the list</source>
        <translation>Quitar todos los documentos de la lista</translation>
    </message>
    <message>
        <source>Add the sample documents that come with the program</source>
        <translation>Añadir los documentos de ejemplo que trae el programa</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volumen</translation>
    </message>
    <message>
        <source>From 0 (Min.) to 100 (Max.)</source>
        <translation>De 0 (mín.) a 100 (máx.)</translation>
    </message>
    <message>
        <source>Speed of speech</source>
        <translation>Velocidad del habla</translation>
    </message>
    <message>
        <source>From -10 (Slow) to 10 (Fast)</source>
        <translation>De -10 (lento) a 10 (rápido)</translation>
    </message>
    <message>
        <source>Speak a test sentence with the chosen voice, volume and speed</source>
        <translation>Decir una frase de prueba con la voz, el volumen y la velocidad elegidos</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Voz</translation>
    </message>
    <message>
        <source>The voice that speaks the documents</source>
        <translation>La voz que lee los documentos</translation>
    </message>
    <message>
        <source>Read the installed voices again</source>
        <translation>Volver a leer las voces instaladas</translation>
    </message>
    <message>
        <source>How to install more voices</source>
        <translation>Cómo instalar más voces</translation>
    </message>
    <message>
        <source>How to add voices for more languages</source>
        <translation>Cómo añadir voces para más idiomas</translation>
    </message>
    <message>
        <source>The MP3 files go to the output folder below</source>
        <translation>Los archivos MP3 van a la carpeta de destino de abajo</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Carpeta de destino</translation>
    </message>
    <message>
        <source>The folder the MP3 files are saved in</source>
        <translation>La carpeta donde se guardan los archivos MP3</translation>
    </message>
    <message>
        <source>Output folder and its button</source>
        <translation>Carpeta de destino y su botón</translation>
    </message>
    <message>
        <source>Choose the output folder</source>
        <translation>Elegir la carpeta de destino</translation>
    </message>
    <message>
        <source>Browse for the folder the MP3 files are saved in</source>
        <translation>Buscar la carpeta donde se guardan los archivos MP3</translation>
    </message>
    <message>
        <source>Each MP3 file is saved beside its document</source>
        <translation>Cada archivo MP3 se guarda junto a su documento</translation>
    </message>
    <message>
        <source>Audio file</source>
        <translation>Archivo de audio</translation>
    </message>
    <message>
        <source>MP3, or M4B for audiobook players, with chapters, title, author and cover</source>
        <translation>MP3, o M4B para reproductores de audiolibros, con capítulos, título, autor y portada</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>Subtítulos</translation>
    </message>
    <message>
        <source>Subtitles that follow the speech, saved beside each audio file: none, SRT or LRC</source>
        <translation>Subtítulos que siguen la voz, guardados junto a cada archivo de audio: ninguno, SRT o LRC</translation>
    </message>
    <message>
        <source>Convert every document in the list to an MP3 file; while it runs, stop it</source>
        <translation>Convertir cada documento de la lista en un archivo MP3; mientras se ejecuta, detenerlo</translation>
    </message>
    <message>
        <source>How far the conversion has come</source>
        <translation>Cuánto ha avanzado la conversión</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Advice on using the computer while documents convert</source>
        <translation>Consejos sobre el uso del ordenador mientras se convierten documentos</translation>
    </message>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Alt+Up and Alt+Down move it.</source>
        <translation>Arrastre y suelte archivos aquí. Doble clic en un elemento para quitarlo. Alt+↑ y Alt+↓ lo mueven.</translation>
    </message>
    <message>
        <source>Max.</source>
        <translation>Máx.</translation>
    </message>
    <message>
        <source>Min.</source>
        <translation>Mín.</translation>
    </message>
    <message>
        <source>Slow</source>
        <translation>Lento</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Rápido</translation>
    </message>
    <message>
        <source>Save Option</source>
        <translation>Destino</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
</context>
<context>
    <name>Progress</name>
    <message>
        <source>Processing file %1 of %2</source>
        <translation>Procesando archivo %1 de %2</translation>
    </message>
    <message>
        <source>Processing file %1 of %2 (%3)</source>
        <translation>Procesando archivo %1 de %2 (%3)</translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <comment>%n minute</comment>
        <translation>
            <numerusform>%n minuto</numerusform>
            <numerusform>%n minutos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hours</source>
        <comment>%n hour</comment>
        <translation>
            <numerusform>%n hora</numerusform>
            <numerusform>%n horas</numerusform>
        </translation>
    </message>
    <message>
        <source>Please wait.. %1</source>
        <translation>Espere.. %1</translation>
    </message>
    <message>
        <source>Progress Bar</source>
        <translation>Barra de progreso</translation>
    </message>
    <message>
        <source>Reading documents…</source>
        <translation>Leyendo documentos…</translation>
    </message>
    <message>
        <source>.. please wait patiently.. Please do not click on anything..</source>
        <translation>.. espere con paciencia.. No haga clic en nada..</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>tiempo restante: menos de un minuto</translation>
    </message>
    <message>
        <source>about %1 left</source>
        <translation>tiempo restante: aprox. %1</translation>
    </message>
    <message>
        <source>about %1 %2 left</source>
        <translation>tiempo restante: aprox. %1 y %2</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message numerus="yes">
        <source>No %1 file was made for %2 of %n documents:</source>
        <comment>No %1 file was made for %2 of %n document:</comment>
        <translation>
            <numerusform>No se creó ningún archivo %1 para %2 de %n documento:</numerusform>
            <numerusform>No se creó ningún archivo %1 para %2 de %n documentos:</numerusform>
        </translation>
    </message>
    <message>
        <source>Converted: %1 of %2</source>
        <translation>Convertidos: %1 de %2</translation>
    </message>
    <message>
        <source>Failed: %1 of %2</source>
        <translation>Fallidos: %1 de %2</translation>
    </message>
    <message>
        <source>Not converted: %1 of %2</source>
        <translation>Sin convertir: %1 de %2</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>Detenido.</translation>
    </message>
    <message>
        <source>the piece cache was not used: %1</source>
        <translation>no se usó la caché de trozos: %1</translation>
    </message>
    <message>
        <source>the word processor runs without its sandbox: %1</source>
        <translation>el procesador de textos se ejecuta sin su entorno aislado: %1</translation>
    </message>
    <message>
        <source>Not spoken in a voice of their own language:</source>
        <translation>No leídos con una voz de su propio idioma:</translation>
    </message>
    <message>
        <source>Notes on how they were read:</source>
        <translation>Notas sobre cómo se leyeron:</translation>
    </message>
    <message>
        <source>The word processor ran without its sandbox: %1.</source>
        <translation>El procesador de textos se ejecutó sin su entorno aislado: %1.</translation>
    </message>
    <message>
        <source>No piece was kept for later runs: %1.</source>
        <translation>No se guardó ningún trozo para ejecuciones posteriores: %1.</translation>
    </message>
    <message>
        <source>Skipped: the %1 file would replace the document itself.</source>
        <translation>Omitido: el archivo %1 sustituiría al propio documento.</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Hecho.</translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <translation>Detenido: %1</translation>
    </message>
    <message>
        <source>Done: %1</source>
        <translation>Hecho: %1</translation>
    </message>
    <message>
        <source>The batch was stopped before a document was converted</source>
        <translation>El lote se detuvo antes de convertir ningún documento</translation>
    </message>
    <message>
        <source>The batch was stopped before the rest</source>
        <translation>El lote se detuvo antes del resto</translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 document were converted</source>
        <comment>%n of %1 document was converted</comment>
        <translation>
            <numerusform>%n de %1 documento se convirtió</numerusform>
            <numerusform>%n de %1 documento se convirtieron</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 documents were converted</source>
        <comment>%n of %1 documents was converted</comment>
        <translation>
            <numerusform>%n de %1 documentos se convirtió</numerusform>
            <numerusform>%n de %1 documentos se convirtieron</numerusform>
        </translation>
    </message>
    <message>
        <source>the %1 file and its %2 subtitles are beside its document</source>
        <translation>el archivo %1 y sus subtítulos %2 están junto a su documento</translation>
    </message>
    <message>
        <source>the %1 file is beside its document</source>
        <translation>el archivo %1 está junto a su documento</translation>
    </message>
    <message>
        <source>the %1 files and their %2 subtitles are beside their documents</source>
        <translation>los archivos %1 y sus subtítulos %2 están junto a sus documentos</translation>
    </message>
    <message>
        <source>the %1 files are beside their documents</source>
        <translation>los archivos %1 están junto a sus documentos</translation>
    </message>
    <message>
        <source>the %1 file and its %2 subtitles are %3</source>
        <translation>el archivo %1 y sus subtítulos %2 están %3</translation>
    </message>
    <message>
        <source>the %1 file is %3</source>
        <translation>el archivo %1 está %3</translation>
    </message>
    <message>
        <source>the %1 files and their %2 subtitles are %3</source>
        <translation>los archivos %1 y sus subtítulos %2 están %3</translation>
    </message>
    <message>
        <source>the %1 files are %3</source>
        <translation>los archivos %1 están %3</translation>
    </message>
    <message>
        <source>The list is in the details below.</source>
        <translation>La lista está en los detalles de abajo.</translation>
    </message>
    <message>
        <source>in %1</source>
        <translation>en %1</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n documents failed</source>
        <comment>%1 of %n document failed</comment>
        <translation>
            <numerusform>%1 de %n documento ha fallado</numerusform>
            <numerusform>%1 de %n documentos han fallado</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>the volume</source>
        <translation>el volumen</translation>
    </message>
    <message>
        <source>the speed of speech</source>
        <translation>la velocidad del habla</translation>
    </message>
    <message>
        <source>the chosen voice</source>
        <translation>la voz elegida</translation>
    </message>
    <message>
        <source>the output folder</source>
        <translation>la carpeta de destino</translation>
    </message>
    <message>
        <source>where the results are saved</source>
        <translation>dónde se guardan los resultados</translation>
    </message>
    <message>
        <source>the folder you last added documents from</source>
        <translation>la carpeta de la que añadió documentos por última vez</translation>
    </message>
    <message>
        <source>the output folder you last browsed to</source>
        <translation>la última carpeta de destino que buscó</translation>
    </message>
    <message>
        <source>the kind of file you last added from a folder</source>
        <translation>el tipo de archivo que añadió por última vez de una carpeta</translation>
    </message>
    <message>
        <source>the record of the sample files</source>
        <translation>el registro de los archivos de ejemplo</translation>
    </message>
    <message>
        <source>a setting</source>
        <translation>un ajuste</translation>
    </message>
    <message>
        <source>%1 could not be saved for the next time the program starts.</source>
        <translation>No se pudo guardar %1 para la próxima vez que se inicie el programa.</translation>
    </message>
    <message>
        <source>Why: %1</source>
        <translation>Motivo: %1</translation>
    </message>
    <message>
        <source>The change applies until the program closes. Other settings you change are not saved either, and this message is not shown again until the program starts again.</source>
        <translation>El cambio se aplica hasta que se cierre el programa. Los demás ajustes que cambie tampoco se guardarán, y este mensaje no volverá a mostrarse hasta que el programa se inicie de nuevo.</translation>
    </message>
</context>
<context>
    <name>Speech</name>
    <message>
        <source>Class not registered</source>
        <translation>Clase no registrada</translation>
    </message>
    <message>
        <source>Please try selecting another voice from the dropdown.</source>
        <translation>Pruebe a seleccionar otra voz de la lista desplegable.</translation>
    </message>
</context>
<context>
    <name>SpeechControls</name>
    <message>
        <source>Volume Level = %1</source>
        <translation>Volumen = %1</translation>
    </message>
    <message>
        <source>Speech Rate = %1</source>
        <translation>Velocidad = %1</translation>
    </message>
    <message>
        <source>The test sentence could not be spoken: %1</source>
        <translation>No se pudo decir la frase de prueba: %1</translation>
    </message>
    <message>
        <source>You can not adjust because file is being saved now.</source>
        <translation>No se puede ajustar ahora porque se está guardando un archivo.</translation>
    </message>
    <message>
        <source>No audio device was found, so the test sentence cannot be played.</source>
        <translation>No se encontró ningún dispositivo de audio, así que no se puede reproducir la frase de prueba.</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Software cannot access your TEMP folder.</source>
        <translation>El programa no puede acceder a su carpeta TEMP.</translation>
    </message>
    <message>
        <source>It needs to access the TEMP folder to work correctly.</source>
        <translation>Necesita acceder a la carpeta TEMP para funcionar correctamente.</translation>
    </message>
    <message>
        <source>Please delete files in your</source>
        <translation>Elimine archivos de la carpeta</translation>
    </message>
    <message>
        <source>folder</source>
        <translation>(su carpeta TEMP)</translation>
    </message>
    <message>
        <source>Please email %1 if you have any questions.</source>
        <translation>Si tiene alguna pregunta, escriba a %1.</translation>
    </message>
</context>
<context>
    <name>Voices</name>
    <message>
        <source>Automatic (by document language)</source>
        <translation>Automática (idioma del documento)</translation>
    </message>
    <message>
        <source>The voice chosen before (%1) is not installed any more.</source>
        <translation>La voz elegida antes (%1) ya no está instalada.</translation>
    </message>
    <message>
        <source>The voice chosen before (%1) is not installed any more, so %2 speaks instead.</source>
        <translation>La voz elegida antes (%1) ya no está instalada, así que en su lugar habla %2.</translation>
    </message>
    <message>
        <source>No web browser could be started to show the page.</source>
        <translation>No se pudo iniciar ningún navegador web para mostrar la página.</translation>
    </message>
    <message>
        <source>Please open this address in a web browser by hand:</source>
        <translation>Abra usted mismo esta dirección en un navegador web:</translation>
    </message>
    <message>
        <source>This software uses the espeak-ng, Flite, Festival and Piper speech engines (TTS) as its backbone. If you would like to add voices, you need to:</source>
        <translation>Este programa se basa en los motores de voz (TTS) espeak-ng, Flite, Festival y Piper. Para añadir voces, debe:</translation>
    </message>
    <message>
        <source>1. Download them from the web: Festival&apos;s voices as your system&apos;s festvox packages (festvox-us-slt-hts, festvox-ca-ona-hts, ...), Piper&apos;s as NAME.onnx with NAME.onnx.json beside it, for the piper program on your PATH.</source>
        <translation>1. Descargarlas de la web: las voces de Festival como paquetes festvox de su sistema (festvox-us-slt-hts, festvox-ca-ona-hts, ...), las de Piper como NAME.onnx con NAME.onnx.json al lado, para el programa piper de su PATH.</translation>
    </message>
    <message>
        <source>2. Install them: the packages with your package manager, Piper&apos;s voices into ~/.local/share/piper/voices (or the folder the setting &quot;Voices Folder&quot; names).</source>
        <translation>2. Instalarlas: los paquetes con su gestor de paquetes, las voces de Piper en ~/.local/share/piper/voices (o en la carpeta que indique el ajuste «Voices Folder»).</translation>
    </message>
    <message>
        <source>2. Click the &apos;Refresh List&apos; button in this software.</source>
        <translation>2. Hacer clic en el botón «Recargar» de este programa.</translation>
    </message>
    <message>
        <source>Would you like to see the voices available for download on the web?</source>
        <translation>¿Desea ver las voces que se pueden descargar de la web?</translation>
    </message>
    <message>
        <source>This software uses the espeak-ng, Flite, Festival and Piper speech engines (TTS) as its backbone. If you would like to add languages, you need download and install them: espeak-ng speaks many itself, and Festival&apos;s and Piper&apos;s voices each speak one.</source>
        <translation>Este programa se basa en los motores de voz (TTS) espeak-ng, Flite, Festival y Piper. Para añadir idiomas, debe descargarlos e instalarlos: espeak-ng habla muchos por sí mismo, y cada voz de Festival y de Piper habla uno.</translation>
    </message>
    <message>
        <source>Would you like to open this espeak-ng website now?</source>
        <translation>¿Desea abrir ahora el sitio web de espeak-ng?</translation>
    </message>
    <message>
        <source>No voices found within the espeak-ng speech engine&apos;s voice packages.</source>
        <translation>No se encontraron voces en los paquetes de voces del motor de voz espeak-ng.</translation>
    </message>
    <message>
        <source>List has been refreshed with the latest voices found within the espeak-ng speech engine&apos;s voice packages.</source>
        <translation>La lista se ha actualizado con las voces más recientes de los paquetes de voces del motor de voz espeak-ng.</translation>
    </message>
</context>
</TS>
