<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Advice</name>
    <message>
        <source>Most Windows software and most software on %1 allow you to multitask (do other things) while it is running.</source>
        <translation>Die meisten Windows-Programme und die meisten Programme auf %1 lassen Sie nebenher anderes tun, während sie laufen.</translation>
    </message>
    <message>
        <source>This software is an exception. This software uses a lot of resources. Please allow the software to run without multitasking so that it does not crash.</source>
        <translation>Dieses Programm ist eine Ausnahme. Es braucht viele Ressourcen. Bitte lassen Sie es ohne andere Arbeiten nebenher laufen, damit es nicht abstürzt.</translation>
    </message>
    <message>
        <source>Please walk away from the computer and do something else if you are tempted to multitask.</source>
        <translation>Wenn Sie versucht sind, nebenher etwas anderes zu tun, gehen Sie bitte vom Computer weg und beschäftigen Sie sich anderweitig.</translation>
    </message>
</context>
<context>
    <name>AudioFormat</name>
    <message>
        <source>M4B (audiobook)</source>
        <translation>M4B (Hörbuch)</translation>
    </message>
    <message>
        <source>M4B, the audiobook players&apos; AAC in MP4 with chapters, tags and cover</source>
        <translation>M4B, das AAC in MP4 der Hörbuch-Player mit Kapiteln, Tags und Cover</translation>
    </message>
    <message>
        <source>MP3 (any player)</source>
        <translation>MP3 (jeder Player)</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
</context>
<context>
    <name>Batch</name>
    <message>
        <source>No files added.</source>
        <translation>Keine Dateien hinzugefügt.</translation>
    </message>
    <message>
        <source>Folder does not exist. Please select another folder.</source>
        <translation>Der Ordner existiert nicht. Bitte wählen Sie einen anderen Ordner.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>skipped %1: %2</source>
        <translation>übersprungen %1: %2</translation>
    </message>
    <message>
        <source>no documents in folder %1</source>
        <translation>keine Dokumente im Ordner %1</translation>
    </message>
    <message>
        <source>cannot read the list %1: %2</source>
        <translation>die Liste %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>the stored setting &quot;%1&quot; cannot be used (%2); its default applies</source>
        <translation>die gespeicherte Einstellung „%1“ ist nicht verwendbar (%2); ihr Standardwert gilt</translation>
    </message>
    <message>
        <source>--jobs %1 is more than the limit of open files (%2) leaves room for; %3 are used</source>
        <translation>--jobs %1 ist mehr, als die Grenze offener Dateien (%2) zulässt; %3 werden verwendet</translation>
    </message>
    <message>
        <source>no voice %1 (see --list-voices)</source>
        <translation>keine Stimme %1 (siehe --list-voices)</translation>
    </message>
    <message>
        <source>cannot read the pronunciation list %1: %2</source>
        <translation>die Aussprachliste %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>keine Datei</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>Datei nicht vorhanden</translation>
    </message>
    <message>
        <source>the speech engine cannot be reached: %1</source>
        <translation>die Sprachausgabe ist nicht erreichbar: %1</translation>
    </message>
    <message>
        <source>the batch did not start</source>
        <translation>der Stapel wurde nicht gestartet</translation>
    </message>
    <message>
        <source>the batch was stopped</source>
        <translation>der Stapel wurde gestoppt</translation>
    </message>
    <message>
        <source>no %1 for %2: %3</source>
        <translation>kein %1 für %2: %3</translation>
    </message>
    <message>
        <source>the list of MP3s could not be written to standard output</source>
        <translation>die Liste der MP3s konnte nicht auf die Standardausgabe geschrieben werden</translation>
    </message>
    <message>
        <source>%1, or %2</source>
        <translation>%1 oder %2</translation>
    </message>
    <message>
        <source>what each document&apos;s speech is saved as: %1 (default: the stored &quot;Audio Format&quot;, else %2)</source>
        <translation>als was die Sprache jedes Dokuments gespeichert wird: %1 (Standard: das gespeicherte „Audio Format“, sonst %2)</translation>
    </message>
    <message>
        <source>Converts word-processor documents (and folders of them) into spoken MP3 files,
one MP3 per document, named after it. Each MP3 written is printed on standard
output; progress and the reason for every document without an MP3 go to
standard error. Settings left out are read from the window&apos;s stored settings.
</source>
        <translation>Wandelt Textdokumente (und Ordner davon) in gesprochene MP3-Dateien um, eine
MP3 je Dokument, nach ihm benannt. Jede geschriebene MP3 wird auf der
Standardausgabe genannt; der Fortschritt und der Grund für jedes Dokument ohne
MP3 gehen auf die Standardfehlerausgabe. Nicht angegebene Einstellungen werden
aus den gespeicherten Einstellungen des Fensters gelesen.
</translation>
    </message>
    <message>
        <source>Options:
</source>
        <translation>Optionen:
</translation>
    </message>
    <message>
        <source>  --out DIR            write the MP3s into DIR
</source>
        <translation>  --out DIR            die MP3s in DIR schreiben
</translation>
    </message>
    <message>
        <source>  --beside             write each MP3 beside its document
</source>
        <translation>  --beside             jede MP3 neben ihr Dokument schreiben
</translation>
    </message>
    <message>
        <source>  --voice NAME|KEY|INDEX
                       the voice, by name, key or number in --list-voices;
                       auto: each document in a voice of its own language
</source>
        <translation>  --voice NAME|KEY|INDEX
                       die Stimme, nach Name, Schlüssel oder Nummer in
                       --list-voices; auto: jedes Dokument in einer Stimme
                       seiner eigenen Sprache
</translation>
    </message>
    <message>
        <source>  --volume 0..100      the volume
</source>
        <translation>  --volume 0..100      die Lautstärke
</translation>
    </message>
    <message>
        <source>  --rate -10..10       the speaking rate (0 is the voice&apos;s normal speed)
</source>
        <translation>  --rate -10..10       das Sprechtempo (0 ist das normale Tempo der Stimme)
</translation>
    </message>
    <message>
        <source>  --list-voices        print the voices: number, name, key, engine and
                       language, a tab between
</source>
        <translation>  --list-voices        die Stimmen ausgeben: Nummer, Name, Schlüssel, Engine
                       und Sprache, durch Tabulatoren getrennt
</translation>
    </message>
    <message>
        <source>  --voices-dir DIR     also list the Piper voices in DIR (NAME.onnx with
                       NAME.onnx.json; default: the stored &quot;Voices Folder&quot;)
</source>
        <translation>  --voices-dir DIR     auch die Piper-Stimmen in DIR aufführen (NAME.onnx mit
                       NAME.onnx.json; Standard: der gespeicherte „Voices Folder“)
</translation>
    </message>
    <message>
        <source>  --files-from FILE    also convert the paths listed in FILE, one a line
                       (&quot;-&quot;: standard input)
</source>
        <translation>  --files-from FILE    auch die in FILE aufgeführten Pfade umwandeln, einer je
                       Zeile („-“: Standardeingabe)
</translation>
    </message>
    <message>
        <source>  -0, --null           the list of --files-from is NUL-separated
</source>
        <translation>  -0, --null           die Liste von --files-from ist durch NUL getrennt
</translation>
    </message>
    <message>
        <source>  --skip-existing      leave out each document whose MP3 already exists and
                       speaks it as it is now (counted as converted)
</source>
        <translation>  --skip-existing      jedes Dokument auslassen, dessen MP3 schon existiert und
                       es so spricht, wie es jetzt ist (zählt als umgewandelt)
</translation>
    </message>
    <message>
        <source>  --lexicon FILE       the pronunciation list to use in place of the user&apos;s
                       &quot;pronunciations.txt&quot; (lines &quot;written = spoken&quot;)
</source>
        <translation>  --lexicon FILE       die Aussprachliste, die statt der „pronunciations.txt“
                       des Benutzers gilt (Zeilen „geschrieben = gesprochen“)
</translation>
    </message>
    <message>
        <source>  --jobs N             encode with N programs at once (default: one per core,
                       here %1); the MP3s are the same for every N
</source>
        <translation>  --jobs N             mit N Programmen gleichzeitig kodieren (Standard: eines je
                       Kern, hier %1); die MP3s sind bei jedem N gleich
</translation>
    </message>
    <message>
        <source>  --cache-size SIZE    keep at most SIZE (&quot;2G&quot;, &quot;500M&quot;, bytes) of encoded
                       pieces in the cache shared with the window, so a
                       stopped or edited document is spoken again only where
                       its text is new (default: the stored &quot;Piece Cache Size&quot;,
                       else 2G)
</source>
        <translation>  --cache-size SIZE    höchstens SIZE („2G“, „500M“, Bytes) kodierter Stücke im
                       mit dem Fenster geteilten Zwischenspeicher behalten, damit
                       ein gestopptes oder geändertes Dokument nur dort neu
                       gesprochen wird, wo sein Text neu ist (Standard: die
                       gespeicherte „Piece Cache Size“, sonst 2G)
</translation>
    </message>
    <message>
        <source>  --no-cache           neither use nor fill the piece cache
</source>
        <translation>  --no-cache           den Zwischenspeicher weder nutzen noch füllen
</translation>
    </message>
    <message>
        <source>                       also write subtitles that follow the speech beside each
                       audio file, named after it: NAME.srt or NAME.lrc
                       (default: the stored &quot;Subtitles&quot;, else none)
</source>
        <translation>                       auch Untertitel, die der Sprache folgen, neben jede
                       Audiodatei schreiben, nach ihr benannt: NAME.srt oder
                       NAME.lrc (Standard: die gespeicherten „Subtitles“, sonst
                       keine)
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
        <translation>  --json               ein JSON-Objekt je Zeile auf der Standardausgabe ausgeben,
                       eines je Dokument, sobald es fertig ist, statt der
                       MP3-Pfade: &quot;document&quot;, &quot;status&quot; (&quot;converted&quot;, &quot;failed&quot;,
                       &quot;skipped&quot; oder &quot;stopped&quot;), &quot;mp3&quot;, &quot;reason&quot; und &quot;seconds&quot;
                       (die Länge des Audios), &quot;files&quot; (&quot;audio&quot; und, wenn
                       geschrieben, &quot;subtitles&quot;) und &quot;metadata&quot; (des Dokuments
                       eigene &quot;title&quot;, &quot;author&quot;, &quot;language&quot; und &quot;cover&quot;: true,
                       wenn sein Tag das Cover enthält); ein Feld, das nicht
                       zutrifft, ist null
</translation>
    </message>
    <message>
        <source>  -q, --quiet          print nothing on standard error but errors
</source>
        <translation>  -q, --quiet          auf der Standardfehlerausgabe nur Fehler ausgeben
</translation>
    </message>
    <message>
        <source>  -h, --help           print this help and exit
</source>
        <translation>  -h, --help           diese Hilfe ausgeben und beenden
</translation>
    </message>
    <message>
        <source>  --version            print the version and exit
</source>
        <translation>  --version            die Version ausgeben und beenden
</translation>
    </message>
    <message>
        <source>  --                   what follows are paths, even when they begin with -
</source>
        <translation>  --                   was folgt, sind Pfade, auch wenn sie mit - beginnen
</translation>
    </message>
    <message>
        <source>A folder is searched as a folder dropped on the window&apos;s list is. On a
terminal, progress is one line that updates in place; elsewhere it is one
line per document.
Paths are printed with their control characters escaped (\n, \t, \xHH)
and a backslash doubled, so each path stays on one line.
</source>
        <translation>Ein Ordner wird so durchsucht wie ein Ordner, der auf die Liste des Fensters
gezogen wird. Auf einem Terminal ist der Fortschritt eine Zeile, die sich an
Ort und Stelle erneuert; sonst eine Zeile je Dokument.
Pfade werden mit maskierten Steuerzeichen (\n, \t, \xHH) und verdoppeltem
Backslash ausgegeben, damit jeder Pfad auf einer Zeile bleibt.
</translation>
    </message>
    <message>
        <source>Exit status:
  0  every document was converted
  1  at least one document gave no MP3
  2  the command line was wrong
</source>
        <translation>Rückgabewert:
  0  jedes Dokument wurde umgewandelt
  1  mindestens ein Dokument ergab keine MP3
  2  die Befehlszeile war falsch
</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 braucht einen Wert</translation>
    </message>
    <message>
        <source>%1 takes a whole number from %2 to %3</source>
        <translation>%1 nimmt eine ganze Zahl von %2 bis %3</translation>
    </message>
    <message>
        <source>%1 takes a size such as 2G, 500M or a number of bytes</source>
        <translation>%1 nimmt eine Größe wie 2G, 500M oder eine Zahl von Bytes</translation>
    </message>
    <message>
        <source>%1 takes %2</source>
        <translation>%1 nimmt %2</translation>
    </message>
    <message>
        <source>or</source>
        <translation>oder</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unbekannte Option %1</translation>
    </message>
    <message>
        <source>--out and --beside exclude each other</source>
        <translation>--out und --beside schließen einander aus</translation>
    </message>
    <message>
        <source>-0 goes with --files-from</source>
        <translation>-0 gehört zu --files-from</translation>
    </message>
    <message>
        <source>--cache-size and --no-cache exclude each other</source>
        <translation>--cache-size und --no-cache schließen einander aus</translation>
    </message>
    <message>
        <source>no document given</source>
        <translation>kein Dokument angegeben</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>noch %1</translation>
    </message>
</context>
<context>
    <name>DocumentList</name>
    <message>
        <source>You&apos;ve selected too many files to add.</source>
        <translation>Sie haben zu viele Dateien zum Hinzufügen ausgewählt.</translation>
    </message>
    <message>
        <source>Please try adding via the &quot;Add All&quot; button.</source>
        <translation>Bitte fügen Sie sie über die Schaltfläche „Alle Word-Dateien im Ordner“ hinzu.</translation>
    </message>
    <message>
        <source>Add File(s) - Use Ctrl &amp; Shift to select multiple files</source>
        <translation>Datei(en) hinzufügen - mit Strg und Umschalt mehrere Dateien auswählen</translation>
    </message>
    <message>
        <source>Enter file extension to load:</source>
        <translation>Dateiendung der zu ladenden Dateien:</translation>
    </message>
    <message>
        <source>(* for all files, txt for all txt files, doc for all doc files, etc.)</source>
        <translation>(* für alle Dateien, txt für alle txt-Dateien, doc für alle doc-Dateien usw.)</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Bitte wählen Sie einen Ordner:</translation>
    </message>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>Soll das Programm den Ordner öffnen, in dem die Beispieldateien liegen (damit Sie sie ansehen können, bevor Sie mit ihnen arbeiten)?</translation>
    </message>
    <message>
        <source>Move &amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>Move &amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
</context>
<context>
    <name>EndReport</name>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>&amp;Open Folder</source>
        <translation>&amp;Ordner öffnen</translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>in %1 at line %2</source>
        <translation>in %1 in Zeile %2</translation>
    </message>
    <message>
        <source>Please email screenshot of this message to %1</source>
        <translation>Bitte schicken Sie ein Bildschirmfoto dieser Meldung per E-Mail an %1</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Programmfehler</translation>
    </message>
</context>
<context>
    <name>Extraction</name>
    <message>
        <source>Error 842001. A normal instance of the word processor (LibreOffice) could not be created.</source>
        <translation>Fehler 842001. Eine normale Instanz der Textverarbeitung (LibreOffice) konnte nicht erzeugt werden.</translation>
    </message>
    <message>
        <source>1. Please make sure LibreOffice Writer is installed on this computer.</source>
        <translation>1. Bitte stellen Sie sicher, dass LibreOffice Writer auf diesem Computer installiert ist.</translation>
    </message>
    <message>
        <source>2. Please open LibreOffice Writer normally and make sure a blank document opens immediately without any interrupting window (such as a LibreOffice Writer file recovery window).</source>
        <translation>2. Bitte öffnen Sie LibreOffice Writer wie gewohnt und prüfen Sie, dass sich sofort ein leeres Dokument öffnet, ohne dass ein Fenster dazwischenkommt (etwa das Fenster zur Dokumentwiederherstellung von LibreOffice Writer).</translation>
    </message>
    <message>
        <source>3. Please make sure that when you double-click on a DOC or DOCX file that LibreOffice Writer opens normally without any interrupting messages.</source>
        <translation>3. Bitte prüfen Sie, dass sich LibreOffice Writer bei einem Doppelklick auf eine DOC- oder DOCX-Datei normal öffnet, ohne störende Meldungen.</translation>
    </message>
    <message>
        <source>4. All versions of LibreOffice Writer are supported by this software except for the rare Starter and Student editions.</source>
        <translation>4. Dieses Programm unterstützt alle Versionen von LibreOffice Writer außer den seltenen Starter- und Student-Editionen.</translation>
    </message>
</context>
<context>
    <name>FileDialog</name>
    <message>
        <source>Documents and Books</source>
        <translation>Dokumente und Bücher</translation>
    </message>
    <message>
        <source>Word Documents</source>
        <translation>Word-Dokumente</translation>
    </message>
    <message>
        <source>All Files</source>
        <translation>Alle Dateien</translation>
    </message>
</context>
<context>
    <name>Lexicon</name>
    <message>
        <source>not UTF-8 text</source>
        <translation>kein UTF-8-Text</translation>
    </message>
    <message>
        <source>no &quot;=&quot; between the written and the spoken form</source>
        <translation>kein „=“ zwischen geschriebener und gesprochener Form</translation>
    </message>
    <message>
        <source>no written form before &quot;=&quot;</source>
        <translation>keine geschriebene Form vor „=“</translation>
    </message>
    <message>
        <source>no spoken form after &quot;=&quot;</source>
        <translation>keine gesprochene Form nach „=“</translation>
    </message>
    <message>
        <source>line %1: %2, left out</source>
        <translation>Zeile %1: %2, ausgelassen</translation>
    </message>
    <message>
        <source>Some lines of the pronunciation list were left out; the others apply.</source>
        <translation>Einige Zeilen der Aussprachliste wurden ausgelassen; die übrigen gelten.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source> Word File(s)</source>
        <translation> Word-Datei(en)</translation>
    </message>
    <message>
        <source> Folder</source>
        <translation> Ordner</translation>
    </message>
    <message>
        <source>The list cannot change while its documents are converted.</source>
        <translation>Die Liste kann nicht geändert werden, während ihre Dokumente umgewandelt werden.</translation>
    </message>
    <message>
        <source>&amp;Start Converting To MP3</source>
        <translation>Umwandlung in MP3 &amp;starten</translation>
    </message>
    <message>
        <source>&amp;Stop Converting</source>
        <translation>Umwandlung &amp;stoppen</translation>
    </message>
    <message>
        <source>&amp;Add Word Files</source>
        <translation>&amp;Word-Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Add All Word Files In &amp;Folder</source>
        <translation>Alle Word-Dateien im &amp;Ordner</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation>&amp;Liste leeren</translation>
    </message>
    <message>
        <source>&amp;Load Sample/Example Files</source>
        <translation>Beispiel&amp;dateien laden</translation>
    </message>
    <message>
        <source>Volu&amp;me Control</source>
        <translation>Lautstär&amp;ke</translation>
    </message>
    <message>
        <source>S&amp;peed of Speech</source>
        <translation>Sprech&amp;tempo</translation>
    </message>
    <message>
        <source>&amp;Test Speed</source>
        <translation>&amp;Anhören</translation>
    </message>
    <message>
        <source>Voice &amp;Used</source>
        <translation>&amp;Verwendete Stimme</translation>
    </message>
    <message>
        <source>&amp;Refresh List</source>
        <translation>&amp;Neu laden</translation>
    </message>
    <message>
        <source>Add &amp;Voices</source>
        <translation>+ Sti&amp;mmen</translation>
    </message>
    <message>
        <source>Add La&amp;ng</source>
        <translation>+ S&amp;prache</translation>
    </message>
    <message>
        <source>Save results to this f&amp;older:</source>
        <translation>In diesem O&amp;rdner speichern:</translation>
    </message>
    <message>
        <source>Save results &amp;in folder of original file</source>
        <translation>&amp;Im Ordner des Originals speichern</translation>
    </message>
    <message>
        <source>Au&amp;dio file:</source>
        <translation>&amp;Format:</translation>
    </message>
    <message>
        <source>Subtitl&amp;es:</source>
        <translation>&amp;Untertitel:</translation>
    </message>
    <message>
        <source>Documents to convert</source>
        <translation>Umzuwandelnde Dokumente</translation>
    </message>
    <message>
        <source>Each document by its full path, converted in this order. Delete removes the selected document; files and folders can be dropped here.</source>
        <translation>Jedes Dokument mit seinem vollständigen Pfad, umgewandelt in dieser Reihenfolge. Entf entfernt das gewählte Dokument; Dateien und Ordner können hier abgelegt werden.</translation>
    </message>
    <message>
        <source>Choose documents to add to the list</source>
        <translation>Dokumente für die Liste auswählen</translation>
    </message>
    <message>
        <source>Add every document of one kind in a folder and in the folders inside it</source>
        <translation>Alle Dokumente einer Art aus einem Ordner und seinen Unterordnern hinzufügen</translation>
    </message>
    <message>
        <source>Remove every document from the list</source>
        <translation>Alle Dokumente aus der Liste entfernen</translation>
    </message>
    <message>
        <source>Add the sample documents that come with the program</source>
        <translation>Die mitgelieferten Beispieldokumente hinzufügen</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>From 0 (Min.) to 100 (Max.)</source>
        <translation>Von 0 (Min.) bis 100 (Max.)</translation>
    </message>
    <message>
        <source>Speed of speech</source>
        <translation>Sprechtempo</translation>
    </message>
    <message>
        <source>From -10 (Slow) to 10 (Fast)</source>
        <translation>Von -10 (langsam) bis 10 (schnell)</translation>
    </message>
    <message>
        <source>Speak a test sentence with the chosen voice, volume and speed</source>
        <translation>Einen Testsatz mit der gewählten Stimme, Lautstärke und Geschwindigkeit sprechen</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Stimme</translation>
    </message>
    <message>
        <source>The voice that speaks the documents</source>
        <translation>Die Stimme, die die Dokumente spricht</translation>
    </message>
    <message>
        <source>Read the installed voices again</source>
        <translation>Die installierten Stimmen neu einlesen</translation>
    </message>
    <message>
        <source>How to install more voices</source>
        <translation>Wie Sie weitere Stimmen installieren</translation>
    </message>
    <message>
        <source>How to add voices for more languages</source>
        <translation>Wie Sie Stimmen für weitere Sprachen hinzufügen</translation>
    </message>
    <message>
        <source>The MP3 files go to the output folder below</source>
        <translation>Die MP3-Dateien kommen in den Zielordner darunter</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>The folder the MP3 files are saved in</source>
        <translation>Der Ordner, in dem die MP3-Dateien gespeichert werden</translation>
    </message>
    <message>
        <source>Output folder and its button</source>
        <translation>Zielordner und seine Schaltfläche</translation>
    </message>
    <message>
        <source>Choose the output folder</source>
        <translation>Zielordner wählen</translation>
    </message>
    <message>
        <source>Browse for the folder the MP3 files are saved in</source>
        <translation>Den Ordner suchen, in dem die MP3-Dateien gespeichert werden</translation>
    </message>
    <message>
        <source>Each MP3 file is saved beside its document</source>
        <translation>Jede MP3-Datei wird neben ihrem Dokument gespeichert</translation>
    </message>
    <message>
        <source>Audio file</source>
        <translation>Audiodatei</translation>
    </message>
    <message>
        <source>MP3, or M4B for audiobook players, with chapters, title, author and cover</source>
        <translation>MP3 oder M4B für Hörbuch-Player, mit Kapiteln, Titel, Autor und Cover</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>Untertitel</translation>
    </message>
    <message>
        <source>Subtitles that follow the speech, saved beside each audio file: none, SRT or LRC</source>
        <translation>Untertitel, die der Sprache folgen, neben jeder Audiodatei gespeichert: keine, SRT oder LRC</translation>
    </message>
    <message>
        <source>Convert every document in the list to an MP3 file; while it runs, stop it</source>
        <translation>Jedes Dokument der Liste in eine MP3-Datei umwandeln; während das läuft, es stoppen</translation>
    </message>
    <message>
        <source>How far the conversion has come</source>
        <translation>Wie weit die Umwandlung ist</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Advice on using the computer while documents convert</source>
        <translation>Rat zur Arbeit am Computer, während Dokumente umgewandelt werden</translation>
    </message>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Alt+Up and Alt+Down move it.</source>
        <translation>Dateien hierher ziehen. Doppelklick auf einen Eintrag entfernt ihn. Alt+↑ und Alt+↓ verschieben ihn.</translation>
    </message>
    <message>
        <source>Max.</source>
        <translation>Max.</translation>
    </message>
    <message>
        <source>Min.</source>
        <translation>Min.</translation>
    </message>
    <message>
        <source>Slow</source>
        <translation>Langsam</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Schnell</translation>
    </message>
    <message>
        <source>Save Option</source>
        <translation>Speicherort</translation>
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
        <translation>Datei %1 von %2 wird verarbeitet</translation>
    </message>
    <message>
        <source>Processing file %1 of %2 (%3)</source>
        <translation>Datei %1 von %2 wird verarbeitet (%3)</translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <comment>%n minute</comment>
        <translation>
            <numerusform>%n Minute</numerusform>
            <numerusform>%n Minuten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hours</source>
        <comment>%n hour</comment>
        <translation>
            <numerusform>%n Stunde</numerusform>
            <numerusform>%n Stunden</numerusform>
        </translation>
    </message>
    <message>
        <source>Please wait.. %1</source>
        <translation>Bitte warten.. %1</translation>
    </message>
    <message>
        <source>Progress Bar</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Reading documents…</source>
        <translation>Dokumente werden gelesen…</translation>
    </message>
    <message>
        <source>.. please wait patiently.. Please do not click on anything..</source>
        <translation>.. bitte geduldig warten.. Bitte nichts anklicken..</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>noch weniger als eine Minute</translation>
    </message>
    <message>
        <source>about %1 left</source>
        <translation>noch etwa %1</translation>
    </message>
    <message>
        <source>about %1 %2 left</source>
        <translation>noch etwa %1 %2</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message numerus="yes">
        <source>No %1 file was made for %2 of %n documents:</source>
        <comment>No %1 file was made for %2 of %n document:</comment>
        <translation>
            <numerusform>Für %2 von %n Dokument wurde keine %1-Datei erstellt:</numerusform>
            <numerusform>Für %2 von %n Dokumenten wurde keine %1-Datei erstellt:</numerusform>
        </translation>
    </message>
    <message>
        <source>Converted: %1 of %2</source>
        <translation>Umgewandelt: %1 von %2</translation>
    </message>
    <message>
        <source>Failed: %1 of %2</source>
        <translation>Fehlgeschlagen: %1 von %2</translation>
    </message>
    <message>
        <source>Not converted: %1 of %2</source>
        <translation>Nicht umgewandelt: %1 von %2</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>Gestoppt.</translation>
    </message>
    <message>
        <source>the piece cache was not used: %1</source>
        <translation>der Zwischenspeicher wurde nicht verwendet: %1</translation>
    </message>
    <message>
        <source>the word processor runs without its sandbox: %1</source>
        <translation>die Textverarbeitung läuft ohne ihre Sandbox: %1</translation>
    </message>
    <message>
        <source>Not spoken in a voice of their own language:</source>
        <translation>Nicht in einer Stimme ihrer eigenen Sprache gesprochen:</translation>
    </message>
    <message>
        <source>Notes on how they were read:</source>
        <translation>Hinweise dazu, wie sie gelesen wurden:</translation>
    </message>
    <message>
        <source>The word processor ran without its sandbox: %1.</source>
        <translation>Die Textverarbeitung lief ohne ihre Sandbox: %1.</translation>
    </message>
    <message>
        <source>No piece was kept for later runs: %1.</source>
        <translation>Für spätere Durchläufe wurde kein Stück aufbewahrt: %1.</translation>
    </message>
    <message>
        <source>Skipped: the %1 file would replace the document itself.</source>
        <translation>Übersprungen: Die %1-Datei würde das Dokument selbst ersetzen.</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Fertig.</translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <translation>Gestoppt: %1</translation>
    </message>
    <message>
        <source>Done: %1</source>
        <translation>Fertig: %1</translation>
    </message>
    <message>
        <source>The batch was stopped before a document was converted</source>
        <translation>Der Stapel wurde gestoppt, bevor ein Dokument umgewandelt war</translation>
    </message>
    <message>
        <source>The batch was stopped before the rest</source>
        <translation>Der Stapel wurde vor dem Rest gestoppt</translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 document were converted</source>
        <comment>%n of %1 document was converted</comment>
        <translation>
            <numerusform>%n von %1 Dokument wurde umgewandelt</numerusform>
            <numerusform>%n von %1 Dokument wurden umgewandelt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 documents were converted</source>
        <comment>%n of %1 documents was converted</comment>
        <translation>
            <numerusform>%n von %1 Dokumenten wurde umgewandelt</numerusform>
            <numerusform>%n von %1 Dokumenten wurden umgewandelt</numerusform>
        </translation>
    </message>
    <message>
        <source>the %1 file and its %2 subtitles are beside its document</source>
        <translation>die %1-Datei und ihre %2-Untertitel liegen neben ihrem Dokument</translation>
    </message>
    <message>
        <source>the %1 file is beside its document</source>
        <translation>die %1-Datei liegt neben ihrem Dokument</translation>
    </message>
    <message>
        <source>the %1 files and their %2 subtitles are beside their documents</source>
        <translation>die %1-Dateien und ihre %2-Untertitel liegen neben ihren Dokumenten</translation>
    </message>
    <message>
        <source>the %1 files are beside their documents</source>
        <translation>die %1-Dateien liegen neben ihren Dokumenten</translation>
    </message>
    <message>
        <source>the %1 file and its %2 subtitles are %3</source>
        <translation>die %1-Datei und ihre %2-Untertitel liegen %3</translation>
    </message>
    <message>
        <source>the %1 file is %3</source>
        <translation>die %1-Datei liegt %3</translation>
    </message>
    <message>
        <source>the %1 files and their %2 subtitles are %3</source>
        <translation>die %1-Dateien und ihre %2-Untertitel liegen %3</translation>
    </message>
    <message>
        <source>the %1 files are %3</source>
        <translation>die %1-Dateien liegen %3</translation>
    </message>
    <message>
        <source>The list is in the details below.</source>
        <translation>Die Liste steht unten in den Details.</translation>
    </message>
    <message>
        <source>in %1</source>
        <translation>in %1</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n documents failed</source>
        <comment>%1 of %n document failed</comment>
        <translation>
            <numerusform>%1 von %n Dokument fehlgeschlagen</numerusform>
            <numerusform>%1 von %n Dokumenten fehlgeschlagen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>the volume</source>
        <translation>die Lautstärke</translation>
    </message>
    <message>
        <source>the speed of speech</source>
        <translation>das Sprechtempo</translation>
    </message>
    <message>
        <source>the chosen voice</source>
        <translation>die gewählte Stimme</translation>
    </message>
    <message>
        <source>the output folder</source>
        <translation>der Zielordner</translation>
    </message>
    <message>
        <source>where the results are saved</source>
        <translation>der Speicherort der Ergebnisse</translation>
    </message>
    <message>
        <source>the folder you last added documents from</source>
        <translation>der Ordner, aus dem Sie zuletzt Dokumente hinzugefügt haben</translation>
    </message>
    <message>
        <source>the output folder you last browsed to</source>
        <translation>der zuletzt gesuchte Zielordner</translation>
    </message>
    <message>
        <source>the kind of file you last added from a folder</source>
        <translation>die Dateiart, die Sie zuletzt aus einem Ordner hinzugefügt haben</translation>
    </message>
    <message>
        <source>the record of the sample files</source>
        <translation>die Aufzeichnung der Beispieldateien</translation>
    </message>
    <message>
        <source>a setting</source>
        <translation>eine Einstellung</translation>
    </message>
    <message>
        <source>%1 could not be saved for the next time the program starts.</source>
        <translation>%1 konnte nicht für den nächsten Programmstart gespeichert werden.</translation>
    </message>
    <message>
        <source>Why: %1</source>
        <translation>Grund: %1</translation>
    </message>
    <message>
        <source>The change applies until the program closes. Other settings you change are not saved either, and this message is not shown again until the program starts again.</source>
        <translation>Die Änderung gilt, bis das Programm geschlossen wird. Andere Einstellungen, die Sie ändern, werden ebenfalls nicht gespeichert, und diese Meldung erscheint erst beim nächsten Programmstart wieder.</translation>
    </message>
</context>
<context>
    <name>Speech</name>
    <message>
        <source>Class not registered</source>
        <translation>Klasse nicht registriert</translation>
    </message>
    <message>
        <source>Please try selecting another voice from the dropdown.</source>
        <translation>Bitte wählen Sie in der Auswahlliste eine andere Stimme.</translation>
    </message>
</context>
<context>
    <name>SpeechControls</name>
    <message>
        <source>Volume Level = %1</source>
        <translation>Lautstärke = %1</translation>
    </message>
    <message>
        <source>Speech Rate = %1</source>
        <translation>Sprechtempo = %1</translation>
    </message>
    <message>
        <source>The test sentence could not be spoken: %1</source>
        <translation>Der Testsatz konnte nicht gesprochen werden: %1</translation>
    </message>
    <message>
        <source>You can not adjust because file is being saved now.</source>
        <translation>Das lässt sich jetzt nicht ändern, weil gerade eine Datei gespeichert wird.</translation>
    </message>
    <message>
        <source>No audio device was found, so the test sentence cannot be played.</source>
        <translation>Es wurde kein Audiogerät gefunden, daher kann der Testsatz nicht abgespielt werden.</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Software cannot access your TEMP folder.</source>
        <translation>Das Programm kann nicht auf Ihren TEMP-Ordner zugreifen.</translation>
    </message>
    <message>
        <source>It needs to access the TEMP folder to work correctly.</source>
        <translation>Es braucht den TEMP-Ordner, um richtig zu arbeiten.</translation>
    </message>
    <message>
        <source>Please delete files in your</source>
        <translation>Bitte löschen Sie Dateien in Ihrem</translation>
    </message>
    <message>
        <source>folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Please email %1 if you have any questions.</source>
        <translation>Bei Fragen schreiben Sie bitte an %1.</translation>
    </message>
</context>
<context>
    <name>Voices</name>
    <message>
        <source>Automatic (by document language)</source>
        <translation>Automatisch (Dokumentsprache)</translation>
    </message>
    <message>
        <source>The voice chosen before (%1) is not installed any more.</source>
        <translation>Die zuvor gewählte Stimme (%1) ist nicht mehr installiert.</translation>
    </message>
    <message>
        <source>The voice chosen before (%1) is not installed any more, so %2 speaks instead.</source>
        <translation>Die zuvor gewählte Stimme (%1) ist nicht mehr installiert, daher spricht stattdessen %2.</translation>
    </message>
    <message>
        <source>No web browser could be started to show the page.</source>
        <translation>Es konnte kein Webbrowser gestartet werden, um die Seite anzuzeigen.</translation>
    </message>
    <message>
        <source>Please open this address in a web browser by hand:</source>
        <translation>Bitte öffnen Sie diese Adresse selbst in einem Webbrowser:</translation>
    </message>
    <message>
        <source>This software uses the espeak-ng, Flite, Festival and Piper speech engines (TTS) as its backbone. If you would like to add voices, you need to:</source>
        <translation>Dieses Programm beruht auf den Sprachausgaben (TTS) espeak-ng, Flite, Festival und Piper. Um Stimmen hinzuzufügen, müssen Sie:</translation>
    </message>
    <message>
        <source>1. Download them from the web: Festival&apos;s voices as your system&apos;s festvox packages (festvox-us-slt-hts, festvox-ca-ona-hts, ...), Piper&apos;s as NAME.onnx with NAME.onnx.json beside it, for the piper program on your PATH.</source>
        <translation>1. sie aus dem Internet laden: die Stimmen von Festival als festvox-Pakete Ihres Systems (festvox-us-slt-hts, festvox-ca-ona-hts, ...), die von Piper als NAME.onnx mit NAME.onnx.json daneben, für das Programm piper in Ihrem PATH.</translation>
    </message>
    <message>
        <source>2. Install them: the packages with your package manager, Piper&apos;s voices into ~/.local/share/piper/voices (or the folder the setting &quot;Voices Folder&quot; names).</source>
        <translation>2. sie installieren: die Pakete mit Ihrer Paketverwaltung, die Stimmen von Piper in ~/.local/share/piper/voices (oder den Ordner, den die Einstellung „Voices Folder“ nennt).</translation>
    </message>
    <message>
        <source>2. Click the &apos;Refresh List&apos; button in this software.</source>
        <translation>2. in diesem Programm auf die Schaltfläche „Neu laden“ klicken.</translation>
    </message>
    <message>
        <source>Would you like to see the voices available for download on the web?</source>
        <translation>Möchten Sie die im Internet verfügbaren Stimmen sehen?</translation>
    </message>
    <message>
        <source>This software uses the espeak-ng, Flite, Festival and Piper speech engines (TTS) as its backbone. If you would like to add languages, you need download and install them: espeak-ng speaks many itself, and Festival&apos;s and Piper&apos;s voices each speak one.</source>
        <translation>Dieses Programm beruht auf den Sprachausgaben (TTS) espeak-ng, Flite, Festival und Piper. Um Sprachen hinzuzufügen, müssen Sie sie herunterladen und installieren: espeak-ng spricht selbst viele, die Stimmen von Festival und Piper je eine.</translation>
    </message>
    <message>
        <source>Would you like to open this espeak-ng website now?</source>
        <translation>Möchten Sie die Website von espeak-ng jetzt öffnen?</translation>
    </message>
    <message>
        <source>No voices found within the espeak-ng speech engine&apos;s voice packages.</source>
        <translation>In den Stimmpaketen der Sprachausgabe espeak-ng wurden keine Stimmen gefunden.</translation>
    </message>
    <message>
        <source>List has been refreshed with the latest voices found within the espeak-ng speech engine&apos;s voice packages.</source>
        <translation>Die Liste wurde mit den neuesten Stimmen aus den Stimmpaketen der Sprachausgabe espeak-ng aktualisiert.</translation>
    </message>
</context>
</TS>
