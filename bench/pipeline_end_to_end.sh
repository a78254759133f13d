#!/bin/sh
# quillon-convert against the same three programs run by hand in sequence: one
# document of about 20,000 characters, a batch of ten such documents and one of
# about 200,000 characters (medians of BENCH_ROUNDS rounds, 3 unless set); the
# MP3s of one encoder against those of one per core; peak memory and peak
# temporary disk of the converter for the large document against the small one;
# and the peak memory of the chunking of a 50 MB text against a 5 MB one. Ratios
# only; both sides measured in this run.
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
ROUNDS=${BENCH_ROUNDS:-3}
CONVERT="$BUILD/src/quillon-convert"
# Warm both profiles once so neither side pays a first start.
soffice --headless --norestore "-env:UserInstallation=$PROFILE" --convert-to "txt:Text (encoded):UTF8" --outdir "$WORK/hand" "$WORK/doc.docx" >/dev/null 2>&1
"$CONVERT" --no-cache --rate 0 --out "$WORK/out" "$WORK/doc.docx" >/dev/null 2>&1

# byhand DOC: the three programs in sequence on one document.
byhand() {
    name=$(basename "$1" .docx)
    soffice --headless --norestore "-env:UserInstallation=$PROFILE" --convert-to "txt:Text (encoded):UTF8" --outdir "$WORK/hand" "$1" >/dev/null 2>&1
    espeak-ng -s 175 -w "$WORK/hand/$name.wav" -f "$WORK/hand/$name.txt"
    lame --quiet -h "$WORK/hand/$name.wav" "$WORK/hand/$name.mp3"
    rm -f "$WORK/hand/$name.wav"
}
hand_batch() { for d in "$WORK"/batch/*.docx; do byhand "$d"; done; }
ours() { "$CONVERT" --no-cache --rate 0 --out "$WORK/out" "$@" >/dev/null 2>&1; }

# compare LABEL TARGET HAND-COMMAND -- OUR-COMMAND...: the median over the rounds
# of our time divided by the time by hand, both taken in each round.
compare() {
    label=$1 target=$2 handcmd=$3
    shift 4
    ratios=""
    r=0
    while [ "$r" -lt "$ROUNDS" ]; do
        r=$((r + 1))
        t0=$(now); $handcmd; t1=$(now); "$@"; t2=$(now)
        ratios="$ratios $(echo "($t2 - $t1) / ($t1 - $t0)" | bc -l)"
    done
    median=$(echo $ratios | tr ' ' '\n' | sort -n | sed -n "$(( (ROUNDS + 1) / 2 ))p" | cut -c1-5)
    echo "$label: quillon-convert takes $median times the programs run by hand (target $target; median of $ROUNDS)"
}
compare "end to end, one 20,000-character document" "0.70" "byhand $WORK/doc.docx" -- ours "$WORK/doc.docx"
compare "a batch of ten 20,000-character documents" "0.50" hand_batch -- ours "$WORK"/batch/*.docx
compare "one 200,000-character document" "0.65" "byhand $WORK/large.docx" -- ours "$WORK/large.docx"

# The MP3s never depend on the number of encoders.
mkdir -p "$WORK/one" "$WORK/every"
set -- "$WORK/doc.docx" "$WORK/batch/b0.docx" "$WORK/batch/b1.docx"
"$CONVERT" --no-cache --rate 0 --jobs 1 --out "$WORK/one" "$@" >/dev/null 2>&1
"$CONVERT" --no-cache --rate 0 --out "$WORK/every" "$@" >/dev/null 2>&1
same=0
for d in "$@"; do
    name=$(basename "$d" .docx).mp3
    cmp -s "$WORK/one/$name" "$WORK/every/$name" && [ -s "$WORK/one/$name" ] && same=$((same + 1))
done
echo "the MP3s of --jobs 1 and of the default (--jobs $(nproc)): $same of $# byte for byte the same"

# Peak memory of quillon-convert itself with its speech held in memory (kB), and
# peak temporary disk (kB), sampled while it converts one document.
converter_peaks() {
    rm -rf "$TEMP" && mkdir -p "$TEMP"
    : > "$WORK/disk"
    : > "$WORK/memory"
    "$CONVERT" --no-cache --rate 0 --out "$WORK/out" "$1" >/dev/null 2>&1 &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        du -sk "$TEMP" 2>/dev/null | cut -f1 >> "$WORK/disk"
        rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null)
        buffers=0
        for fd in /proc/$pid/fd/*; do
            case "$(readlink "$fd" 2>/dev/null)" in
            /memfd:*) buffers=$((buffers + $(stat -L -c %s "$fd" 2>/dev/null || echo 0) / 1024)) ;;
            esac
        done
        [ -n "$rss" ] && echo $((rss + buffers)) >> "$WORK/memory"
        sleep 0.1
    done
    wait "$pid" || true
    echo "$(sort -n "$WORK/memory" | tail -1) $(sort -n "$WORK/disk" | tail -1)"
}
set -- $(converter_peaks "$WORK/doc.docx") $(converter_peaks "$WORK/large.docx")
echo "peak memory of quillon-convert with its speech buffers: 200,000 / 20,000 characters = $(echo "$3 / $1" | bc -l | cut -c1-5) ($3 kB / $1 kB)"
echo "peak temporary disk of quillon-convert: 200,000 / 20,000 characters = $(echo "$4 / $2" | bc -l | cut -c1-5) ($4 kB / $2 kB)"

# Peak memory of the chunking: the document's size must not show in it.
for size in 5 50; do
    head -c $((size * 1024 * 1024)) /dev/urandom | base64 -w 120 > "$WORK/big$size.txt"
done
peak() {
    /usr/bin/time -f %M "$BUILD/bench/tool_chunk_file" "$1" ${2:+"$2"} 2>&1 >/dev/null | tail -1
}
if [ -x /usr/bin/time ]; then
    small=$(peak "$WORK/big5.txt"); large=$(peak "$WORK/big50.txt")
    echo "peak memory of the chunking: 50 MB text / 5 MB text = $(echo "$large / $small" | bc -l | cut -c1-5)"
    # An English voice's spoken forms hold each line whole (a very long one in pieces).
    small=$(peak "$WORK/big5.txt" en-GB); large=$(peak "$WORK/big50.txt" en-GB)
    echo "peak memory of the chunking for an English voice: 50 MB text / 5 MB text = $(echo "$large / $small" | bc -l | cut -c1-5) ($large kB / $small kB)"
fi
