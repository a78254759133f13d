#!/bin/sh
# The book reader on PDFs made to be hard: 3,000 pages under a running header,
# an outline of 2,000 entries that name no line, and one nested 100,000 deep;
# each against pdftotext on the same file. Ratios of the medians of three
# rounds; both sides measured in this run.
set -e
[ -n "$BENCH_DEBUG" ] && set -x
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
READER="$BUILD/src/quillon-read"
MAKE="$BUILD/bench/tool_make_pdf"

now() { date +%s.%N; }
median() { tr ' ' '\n' | grep . | sort -n | sed -n 2p; }
measure() {  # NAME FILE: the reader's time over pdftotext's, median of three
    theirs="" ours=""
    for r in 1 2 3; do
        t0=$(now); pdftotext "$2" "$WORK/text.txt"; t1=$(now)
        "$READER" --text "$WORK/ours.txt" --headings "$WORK/headings.txt" -- "$2"; t2=$(now)
        theirs="$theirs $(echo "$t1 - $t0" | bc -l)"
        ours="$ours $(echo "$t2 - $t1" | bc -l)"
    done
    a=$(echo $theirs | median); b=$(echo $ours | median)
    echo "$1: quillon-read takes $(echo "$b / $a" | bc -l | cut -c1-4) times pdftotext (target 3.0 or less)"
}

"$MAKE" "$WORK/pages.pdf" 3000 0 flat
measure "a 3,000-page PDF under a running header" "$WORK/pages.pdf"
"$MAKE" "$WORK/outline.pdf" 300 2000 flat
measure "300 pages with 2,000 outline entries that name no line" "$WORK/outline.pdf"
"$MAKE" "$WORK/deep.pdf" 300 100000 deep
measure "300 pages with an outline nested 100,000 deep" "$WORK/deep.pdf"
