#!/bin/sh
# The piece cache: a 200,000-character document converted a second time
# unchanged, then with one paragraph changed, and a conversion killed at about
# 90% and run again, each against its first conversion with an empty cache, as
# ratios of the times taken in this run. The MP3s with and without the cache
# are compared byte for byte.
set -e
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP="$WORK/temp" XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$TEMP" "$WORK/out" "$WORK/plain"
CONVERT="$BUILD/src/quillon-convert"

i=0
: > "$WORK/book.txt"
while [ "$(wc -c < "$WORK/book.txt")" -lt 200000 ]; do
    i=$((i + 1))
    echo "Paragraph $i of the book, with plain words about the river and the town $((i * 7919 % 1000)). It ends here." >> "$WORK/book.txt"
done
now() { date +%s.%N; }
# convert CACHE-FOLDER: one conversion of the book with that cache.
convert() { XDG_CACHE_HOME="$1" "$CONVERT" --quiet --rate 0 --out "$WORK/out" "$WORK/book.txt" >/dev/null 2>&1; }
ratio() { echo "($1) / ($2)" | bc -l | cut -c1-5; }

# Warm the word processor's profile so no side pays its first start.
"$CONVERT" --no-cache --quiet --rate 0 --out "$WORK/plain" "$WORK/book.txt" >/dev/null 2>&1

t0=$(now); convert "$WORK/cache1"; t1=$(now); convert "$WORK/cache1"; t2=$(now)
first=$(echo "$t1 - $t0" | bc -l)
cmp -s "$WORK/out/book.mp3" "$WORK/plain/book.mp3" && same=yes || same=no
echo "piece cache, an unchanged 200,000-character document converted again: $(ratio "$t2 - $t1" "$first") of its first conversion (target 0.10; the MP3 the same as without the cache: $same)"

# The MP3's tag keeps the document's size and time, so its time is put back with its words.
written=$(stat -c '%y' "$WORK/book.txt")
sed -i '400s/the river/the wide river/' "$WORK/book.txt"
t3=$(now); convert "$WORK/cache1"; t4=$(now)
echo "piece cache, the same with one paragraph changed: $(ratio "$t4 - $t3" "$first") of its first conversion (target 0.25)"

# Killed at about 90% of a full conversion's time, then run again.
sed -i '400s/the wide river/the river/' "$WORK/book.txt"
touch -d "$written" "$WORK/book.txt"
XDG_CACHE_HOME="$WORK/cache2" "$CONVERT" --quiet --rate 0 --out "$WORK/out" "$WORK/book.txt" >/dev/null 2>&1 &
pid=$!
sleep "$(echo "$first * 0.9" | bc -l)"
kill -9 "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
t5=$(now); convert "$WORK/cache2"; t6=$(now)
cmp -s "$WORK/out/book.mp3" "$WORK/plain/book.mp3" && same=yes || same=no
echo "piece cache, a conversion killed at about 90% and run again: $(ratio "$t6 - $t5" "$first") of a full one (target 0.25; the MP3 the same as without the cache: $same)"
