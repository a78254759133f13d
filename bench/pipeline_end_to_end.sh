#!/bin/sh
# quillon-convert against the same three programs run by hand in sequence: one
# document of about 20,000 characters, a batch of ten such documents and one of
# about 200,000 characters; peak memory and peak temporary disk of the converter
# for the large document against the small one; and the peak memory of the
# chunking of a 50 MB text against a 5 MB one. Ratios only; both sides measured
# in this run.
set -e
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP="$WORK/temp" XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$TEMP" "$WORK/out" "$WORK/hand"

# makedoc NAME CHARACTERS: a text of plain sentences, at least that long.
makedoc() {
    i=0
    : > "$WORK/$1.txt"
    while [ "$(wc -c < "$WORK/$1.txt")" -lt "$2" ]; do
        i=$((i + 1))
        echo "Paragraph $i of the $1 document, with plain words to be spoken aloud. It ends here." >> "$WORK/$1.txt"
    done
}
makedoc doc 20000
makedoc large 200000
mkdir -p "$WORK/batch"
for k in 0 1 2 3 4 5 6 7 8 9; do makedoc "b$k" 20000; mv "$WORK/b$k.txt" "$WORK/batch/"; done
PROFILE="file://$WORK/profile"
soffice --headless --norestore "-env:UserInstallation=$PROFILE" --convert-to docx --outdir "$WORK" "$WORK/doc.txt" "$WORK/large.txt" >/dev/null 2>&1
soffice --headless --norestore "-env:UserInstallation=$PROFILE" --convert-to docx --outdir "$WORK/batch" "$WORK"/batch/*.txt >/dev/null 2>&1
rm -f "$WORK"/batch/*.txt

now() { date +%s.%N; }
# Warm both profiles once so neither side pays a first start.
soffice --headless --norestore "-env:UserInstallation=$PROFILE" --convert-to "txt:Text (encoded):UTF8" --outdir "$WORK/hand" "$WORK/doc.docx" >/dev/null 2>&1
"$BUILD/src/quillon-convert" --rate 0 --out "$WORK/out" "$WORK/doc.docx" >/dev/null 2>&1

t0=$(now)
soffice --headless --norestore "-env:UserInstallation=$PROFILE" --convert-to "txt:Text (encoded):UTF8" --outdir "$WORK/hand" "$WORK/doc.docx" >/dev/null 2>&1
espeak-ng -s 175 -w "$WORK/hand/doc.wav" -f "$WORK/hand/doc.txt"
lame --quiet -h "$WORK/hand/doc.wav" "$WORK/hand/doc.mp3"
t1=$(now)
"$BUILD/src/quillon-convert" --rate 0 --out "$WORK/out" "$WORK/doc.docx" >/dev/null 2>&1
t2=$(now)
echo "end to end, 20,000 characters: quillon-convert takes $(echo "($t2 - $t1) / ($t1 - $t0)" | bc -l | cut -c1-5) times the programs run by hand"

# byhand DOC: the three programs in sequence on one document.
byhand() {
    name=$(basename "$1" .docx)
    soffice --headless --norestore "-env:UserInstallation=$PROFILE" --convert-to "txt:Text (encoded):UTF8" --outdir "$WORK/hand" "$1" >/dev/null 2>&1
    espeak-ng -s 175 -w "$WORK/hand/$name.wav" -f "$WORK/hand/$name.txt"
    lame --quiet -h "$WORK/hand/$name.wav" "$WORK/hand/$name.mp3"
    rm -f "$WORK/hand/$name.wav"
}
t0=$(now)
for d in "$WORK"/batch/*.docx; do byhand "$d"; done
t1=$(now)
"$BUILD/src/quillon-convert" --rate 0 --out "$WORK/out" "$WORK"/batch/*.docx >/dev/null 2>&1
t2=$(now)
echo "a batch of ten 20,000-character documents: quillon-convert takes $(echo "($t2 - $t1) / ($t1 - $t0)" | bc -l | cut -c1-5) times the programs run by hand"

t0=$(now)
byhand "$WORK/large.docx"
t1=$(now)
"$BUILD/src/quillon-convert" --rate 0 --out "$WORK/out" "$WORK/large.docx" >/dev/null 2>&1
t2=$(now)
echo "one 200,000-character document: quillon-convert takes $(echo "($t2 - $t1) / ($t1 - $t0)" | bc -l | cut -c1-5) times the programs run by hand"

# Peak memory (kB) and peak temporary disk (kB, sampled) of one conversion.
converter_peaks() {
    rm -rf "$TEMP" && mkdir -p "$TEMP"
    : > "$WORK/disk"
    ( while :; do du -sk "$TEMP" 2>/dev/null | cut -f1 >> "$WORK/disk"; sleep 0.2; done ) &
    sampler=$!
    memory=$(/usr/bin/time -f %M "$BUILD/src/quillon-convert" --rate 0 --out "$WORK/out" "$1" 2>&1 >/dev/null | tail -1)
    kill "$sampler" 2>/dev/null; wait "$sampler" 2>/dev/null || true
    echo "$memory $(sort -n "$WORK/disk" | tail -1)"
}
if [ -x /usr/bin/time ]; then
    set -- $(converter_peaks "$WORK/doc.docx") $(converter_peaks "$WORK/large.docx")
    echo "peak memory of quillon-convert: 200,000 / 20,000 characters = $(echo "$3 / $1" | bc -l | cut -c1-5)"
    echo "peak temporary disk of quillon-convert: 200,000 / 20,000 characters = $(echo "$4 / $2" | bc -l | cut -c1-5) ($4 kB / $2 kB)"
fi

# Peak memory of the chunking: the document's size must not show in it.
for size in 5 50; do
    head -c $((size * 1024 * 1024)) /dev/urandom | base64 -w 120 > "$WORK/big$size.txt"
done
peak() {
    /usr/bin/time -f %M "$BUILD/bench/tool_chunk_file" "$1" 2>&1 >/dev/null | tail -1
}
if [ -x /usr/bin/time ]; then
    small=$(peak "$WORK/big5.txt"); large=$(peak "$WORK/big50.txt")
    echo "peak memory of the chunking: 50 MB text / 5 MB text = $(echo "$large / $small" | bc -l | cut -c1-5)"
fi
