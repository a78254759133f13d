#!/bin/sh
# Festival's and Piper's voices: a 10,000-character document converted with
# Festival's HTS voice against Festival's own text2wave and lame -h run by hand
# on the same text, the same with the Piper stand-in the tests use against that
# program and lame by hand, and what a worker's start costs with each engine's
# voice. Both sides of each ratio are measured in this run.
set -e
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP="$WORK/temp" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
mkdir -p "$TEMP" "$WORK/out" "$WORK/bin" "$XDG_DATA_HOME/piper/voices"
CONVERT="$BUILD/src/quillon-convert"
SPEAK="$BUILD/src/quillon-speak"
now() { date +%s.%N; }
ratio() { echo "($1) / ($2)" | bc -l | cut -c1-5; }

i=0
: > "$WORK/book.txt"
while [ "$(wc -c < "$WORK/book.txt")" -lt 10000 ]; do
    i=$((i + 1))
    echo "Paragraph $i of the book, with plain words about the river and the town. It ends here." >> "$WORK/book.txt"
done

# Piper's stand-in and a voice for it, as the tests make them.
cp "$SOURCE/tests/support/piper_stand_in.sh" "$WORK/bin/piper"
chmod +x "$WORK/bin/piper"
echo model > "$XDG_DATA_HOME/piper/voices/en_US-bench-medium.onnx"
echo '{"audio": {"sample_rate": 22050}, "language": {"code": "en_US", "region": "US", "name_english": "English"}}' \
    > "$XDG_DATA_HOME/piper/voices/en_US-bench-medium.onnx.json"
export PATH="$WORK/bin:$PATH"

# Festival: the converter against text2wave and lame -h, one after the other.
t0=$(now)
"$CONVERT" --no-cache --quiet --rate 0 --voice festival:cmu_us_slt_arctic_hts --out "$WORK/out" "$WORK/book.txt" >/dev/null
t1=$(now)
text2wave -eval "(voice_cmu_us_slt_arctic_hts)" "$WORK/book.txt" -o "$WORK/hand.wav" >/dev/null 2>&1
lame --quiet -h "$WORK/hand.wav" "$WORK/hand.mp3"
t2=$(now)
echo "voices, a 10,000-character document in Festival's HTS voice: $(ratio "$t1 - $t0" "$t2 - $t1") of text2wave and lame -h by hand"

# Piper's stand-in: the converter against the program and lame -h.
t0=$(now)
"$CONVERT" --no-cache --quiet --rate 0 --voice piper:en_US-bench-medium --out "$WORK/out" "$WORK/book.txt" >/dev/null
t1=$(now)
piper --model "$XDG_DATA_HOME/piper/voices/en_US-bench-medium.onnx" --output_file "$WORK/hand.wav" < "$WORK/book.txt"
lame --quiet -h "$WORK/hand.wav" "$WORK/hand.mp3"
t2=$(now)
echo "voices, the same with the Piper stand-in: $(ratio "$t1 - $t0" "$t2 - $t1") of the program and lame -h by hand"

# A worker's start: one word spoken by a fresh worker, the median of 15.
start_ms() {
    : > "$WORK/times"
    k=0
    while [ $k -lt 15 ]; do
        k=$((k + 1))
        t0=$(now); echo "Hello." | "$SPEAK" --voice "$1" > /dev/null; t1=$(now)
        echo "($t1 - $t0) * 1000" | bc -l >> "$WORK/times"
    done
    sort -n "$WORK/times" | sed -n 8p | cut -c1-6
}
for voice in espeak-ng:gmw/en flite:cmu_us_slt festival:cmu_us_slt_arctic_hts festival:kal_diphone piper:en_US-bench-medium; do
    echo "voices, a worker's start and one word with $voice: $(start_ms "$voice") ms"
done
