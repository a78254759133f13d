#!/bin/sh
# Each output format against the 2-core bound of the same work done by hand: a
# 100,000-character book in 10 chapters spoken by espeak-ng a chapter at a
# time, then encoded by lame -h a chapter at a time and joined (MP3), or by one
# ffmpeg with the chapters as metadata and the same AAC settings (M4B). The
# bound is half the CPU time the programs by hand use; the figure is our wall
# time over it (1.00: as fast as two cores allow). Also the processes made per
# 100,000 characters (each program start is two: the keeper and the program).
# Medians of BENCH_ROUNDS rounds, 3 unless set; both sides measured in this run.
set -e
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP="$WORK/temp" XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache"
mkdir -p "$TEMP" "$WORK/ours" "$WORK/hand"
CONVERT="$BUILD/src/quillon-convert"
ROUNDS=${BENCH_ROUNDS:-3}

i=0
: > "$WORK/book.md"
while [ "$(wc -c < "$WORK/book.md")" -lt 100000 ]; do
    i=$((i + 1))
    [ $((i % 90)) -eq 1 ] && printf '# Chapter %s\n\n' $((i / 90 + 1)) >> "$WORK/book.md"
    echo "Paragraph $i of the book, with plain words about the river and the town $((i * 7919 % 1000)). It ends here." >> "$WORK/book.md"
    echo >> "$WORK/book.md"
done
chars=$(wc -c < "$WORK/book.md")
# The chapters' texts for the work by hand, the headings' marks left out.
awk -v dir="$WORK/hand" '/^# / { n++; sub(/^# /, "") } { print > (dir "/chapter" n ".txt") }' "$WORK/book.md"

hand_speech() {
    for t in "$WORK"/hand/chapter*.txt; do espeak-ng -s 175 -w "${t%.txt}.wav" -f "$t"; done
}
hand_mp3() {
    hand_speech
    for w in "$WORK"/hand/chapter*.wav; do lame --quiet -h "$w" "${w%.wav}.mp3"; done
    cat "$WORK"/hand/chapter*.mp3 > "$WORK/hand/book.mp3"
}
hand_m4b() {
    hand_speech
    : > "$WORK/hand/list.txt"
    printf ';FFMETADATA1\n' > "$WORK/hand/metadata.txt"
    at=0
    for w in "$WORK"/hand/chapter*.wav; do
        echo "file '$w'" >> "$WORK/hand/list.txt"
        ms=$(soxi -D "$w" | awk '{ printf "%d", $1 * 1000 }')
        printf '[CHAPTER]\nTIMEBASE=1/1000\nSTART=%s\nEND=%s\ntitle=%s\n' "$at" $((at + ms)) "$(basename "$w" .wav)" >> "$WORK/hand/metadata.txt"
        at=$((at + ms))
    done
    ffmpeg -nostdin -loglevel error -y -f concat -safe 0 -i "$WORK/hand/list.txt" -i "$WORK/hand/metadata.txt" \
        -map_metadata 1 -c:a aac -aac_coder fast -b:a 32k "$WORK/hand/book.m4b"
}
ours() { "$CONVERT" --no-cache --quiet --rate 0 --out "$WORK/ours" "$@" "$WORK/book.md" >/dev/null; }

# CPU seconds of a command's processes (the subshell's children).
cpu() { ( "$@" >/dev/null 2>&1; times ) | tail -1 | awk '{ n = split($0, f, /[ms ]+/); print f[1] * 60 + f[2] + f[3] * 60 + f[4] }'; }
now() { date +%s.%N; }
made() { awk '/^processes/ { print $2 }' /proc/stat; }
# Our run, its wall time and the processes the system made meanwhile kept aside.
timed_ours() {
    t0=$(now); p0=$(made); ours "$@"; t1=$(now); p1=$(made)
    echo "$(echo "$t1 - $t0" | bc -l) $((p1 - p0))" > "$WORK/ours.txt"
}
median() { echo $1 | tr ' ' '\n' | sort -n | sed -n "$(( (ROUNDS + 1) / 2 ))p" | cut -c1-5; }

# bound FORMAT HAND-COMMAND [OUR-ARGUMENT...]
bound() {
    format=$1 handcmd=$2
    shift 2
    walls="" cpus="" r=0
    while [ "$r" -lt "$ROUNDS" ]; do
        r=$((r + 1))
        hand=$(cpu "$handcmd")
        ourcpu=$(cpu timed_ours "$@")
        read -r wall processes < "$WORK/ours.txt"
        walls="$walls $(echo "$wall / ($hand / 2)" | bc -l)"
        cpus="$cpus $(echo "$ourcpu / $hand" | bc -l)"
        rm -f "$WORK"/hand/chapter*.wav "$WORK"/hand/chapter*.mp3
    done
    per=$(echo "$processes * 100000 / $chars" | bc)
    echo "2-core bound, a 100,000-character book in 10 chapters as $format: quillon-convert's wall time is $(median "$walls") of half the CPU time of the programs by hand (target 1.05), its CPU time $(median "$cpus") of theirs (medians of $ROUNDS); the system made $per processes per 100,000 characters meanwhile (a program start is two: the keeper and the program)"
}
bound MP3 hand_mp3
bound M4B hand_m4b --format m4b
