#!/bin/sh
# What the audiobook outputs cost: a 100,000-character book with chapters
# converted to MP3, to M4B, and to MP3 with SRT subtitles, each against MP3
# as a ratio of the times taken in this run, with the files' sizes.
set -e
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP="$WORK/temp" XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache"
mkdir -p "$TEMP" "$WORK/mp3" "$WORK/m4b" "$WORK/srt"
CONVERT="$BUILD/src/quillon-convert"

i=0
: > "$WORK/book.md"
while [ "$(wc -c < "$WORK/book.md")" -lt 100000 ]; do
    i=$((i + 1))
    [ $((i % 40)) -eq 1 ] && printf '# Chapter %s\n\n' $((i / 40 + 1)) >> "$WORK/book.md"
    echo "Paragraph $i of the book, with plain words about the river and the town $((i * 7919 % 1000)). It ends here." >> "$WORK/book.md"
    echo >> "$WORK/book.md"
done
now() { date +%s.%N; }
ratio() { echo "($1) / ($2)" | bc -l | cut -c1-5; }

t0=$(now); "$CONVERT" --no-cache --quiet --rate 0 --out "$WORK/mp3" "$WORK/book.md" >/dev/null
t1=$(now); "$CONVERT" --no-cache --quiet --rate 0 --format m4b --out "$WORK/m4b" "$WORK/book.md" >/dev/null
t2=$(now); "$CONVERT" --no-cache --quiet --rate 0 --subtitles srt --out "$WORK/srt" "$WORK/book.md" >/dev/null
t3=$(now)
mp3=$(echo "$t1 - $t0" | bc -l)
echo "audiobook output, a 100,000-character book as M4B: $(ratio "$t2 - $t1" "$mp3") of the time as MP3 ($(wc -c < "$WORK/m4b/book.m4b") bytes against $(wc -c < "$WORK/mp3/book.mp3"))"
echo "audiobook output, the same as MP3 with SRT subtitles: $(ratio "$t3 - $t2" "$mp3") of the time as MP3 alone ($(grep -c -- '-->' "$WORK/srt/book.srt") cues)"
