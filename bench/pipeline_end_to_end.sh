#!/bin/sh
# One document of about 20,000 characters through quillon-convert against the same
# three programs run by hand in sequence, and the peak memory of the chunking of a
# 50 MB text against a 5 MB one. Ratios only; both sides measured in this run.
set -e
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP="$WORK/temp" XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$TEMP" "$WORK/out" "$WORK/hand"

i=0
: > "$WORK/doc.txt"
while [ "$(wc -c < "$WORK/doc.txt")" -lt 20000 ]; do
    i=$((i + 1))
    echo "Paragraph $i of the benchmark document, with plain words to be spoken aloud." >> "$WORK/doc.txt"
done
PROFILE="file://$WORK/profile"
soffice --headless --norestore "-env:UserInstallation=$PROFILE" --convert-to docx --outdir "$WORK" "$WORK/doc.txt" >/dev/null 2>&1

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
