#!/bin/sh
# An EPUB and a PDF book of about 200,000 characters in twenty chapters, each
# converted by quillon-convert against the programs run by hand in sequence on
# the PDF (pdftotext, espeak-ng, lame -h). Medians of BENCH_ROUNDS rounds (1
# unless set: a round takes minutes). Ratios only; both sides measured in this run.
set -e
[ -n "$BENCH_DEBUG" ] && set -x
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP="$WORK/temp" XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$TEMP" "$WORK/out" "$WORK/hand"

# The book: twenty chapters of plain sentences, about 200,000 characters.
{
    echo "<html><head><meta charset=\"utf-8\"><title>Bench Book</title></head><body>"
    c=0
    while [ "$c" -lt 20 ]; do
        c=$((c + 1))
        echo "<h1>Chapter $c</h1>"
        p=0
        while [ "$p" -lt 66 ]; do
            p=$((p + 1))
            echo "<p>Paragraph $p of chapter $c, with plain words to be spoken aloud. The travellers went on along the coast and counted the islands. It ends here.</p>"
        done
    done
    echo "</body></html>"
} >"$WORK/book.html"
PROFILE="file://$WORK/profile"
# Read as a text document, not a web page, so Writer's EPUB and PDF exports apply.
for format in epub pdf; do
    soffice --headless --norestore "-env:UserInstallation=$PROFILE" \
        "--infilter=HTML (StarWriter)" --convert-to "$format" \
        --outdir "$WORK" "$WORK/book.html" >/dev/null 2>&1
done

now() { date +%s.%N; }
ROUNDS=${BENCH_ROUNDS:-1}
CONVERT="$BUILD/src/quillon-convert"
byhand() {
    pdftotext -enc UTF-8 "$WORK/book.pdf" "$WORK/hand/book.txt"
    espeak-ng -s 175 -w "$WORK/hand/book.wav" -f "$WORK/hand/book.txt"
    lame --quiet -h "$WORK/hand/book.wav" "$WORK/hand/book.mp3"
    rm -f "$WORK/hand/book.wav"
}
ours() { "$CONVERT" --no-cache --rate 0 --out "$WORK/out" "$@" >/dev/null 2>&1; }

echo "books: $(pdftotext "$WORK/book.pdf" - | wc -c) characters of text in the PDF"
for format in epub pdf; do
    ratios=""
    r=0
    while [ "$r" -lt "$ROUNDS" ]; do
        r=$((r + 1))
        t0=$(now); byhand; t1=$(now); ours "$WORK/book.$format"; t2=$(now)
        ratios="$ratios $(echo "($t2 - $t1) / ($t1 - $t0)" | bc -l)"
    done
    median=$(echo $ratios | tr ' ' '\n' | sort -n | sed -n "$(( (ROUNDS + 1) / 2 ))p" | cut -c1-5)
    echo "a 200,000-character $format book: quillon-convert takes $median times pdftotext, espeak-ng and lame -h run by hand (target 0.50; median of $ROUNDS)"
done
