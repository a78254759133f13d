#!/bin/sh
# A long list of short documents against a short one: 300 documents in 30
# folders with the same 10 names, against the first 30 of them. Total time, time
# to the first MP3 (the first line of --json) and peak temporary disk of
# quillon-convert (sampled), each as the ratio 300 / 30; both measured in this
# run. Reading ahead in bounded groups keeps the first MP3 and the disk about
# where they are for 30.
set -e
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP="$WORK/temp" XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$TEMP"
CONVERT="$BUILD/src/quillon-convert"

for folder in $(seq 1 30); do
    mkdir -p "$WORK/library/$folder"
    for name in $(seq 1 10); do
        echo "Document $name of folder $folder, short and plain." >"$WORK/library/$folder/doc$name.txt"
    done
done
find "$WORK/library" -name '*.txt' | sort >"$WORK/all"
head -n 30 "$WORK/all" >"$WORK/first30"

now() { date +%s.%N; }

# run LIST: prints "total first peak" (seconds, seconds, kB).
run() {
    rm -rf "$WORK/out"
    mkdir -p "$WORK/out"
    : >"$WORK/disk"
    start=$(now)
    "$CONVERT" --no-cache --quiet --json --out "$WORK/out" --files-from "$1" >"$WORK/json" 2>/dev/null &
    pid=$!
    first=""
    while kill -0 "$pid" 2>/dev/null; do
        du -sk "$TEMP" 2>/dev/null | cut -f1 >>"$WORK/disk"
        if [ -z "$first" ] && [ -s "$WORK/json" ]; then first=$(echo "$(now) - $start" | bc); fi
        sleep 0.05
    done
    wait "$pid" || true
    total=$(echo "$(now) - $start" | bc)
    [ -n "$first" ] || first=$total
    echo "$total $first $(sort -n "$WORK/disk" | tail -n 1)"
}

# Warm the word processor's profile so neither side pays a first start.
head -n 2 "$WORK/all" >"$WORK/two"
run "$WORK/two" >/dev/null
set -- $(run "$WORK/first30") $(run "$WORK/all")
ratio() { echo "$1 / $2" | bc -l | cut -c1-5; }
echo "300 against 30 short documents, total time: $(ratio "$4" "$1") ($4 s / $1 s)"
echo "300 against 30 short documents, time to the first MP3: $(ratio "$5" "$2") ($5 s / $2 s)"
echo "300 against 30 short documents, peak temporary disk: $(ratio "$6" "$3") ($6 kB / $3 kB)"
