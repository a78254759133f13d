#!/bin/sh
# The speech workers: what starting one costs, the speech's share of a batch's
# CPU time and the speed-up that leaves room for on more cores; and a batch of
# four 20,000-character documents in Flite's slt voice against soffice, flite,
# sox and lame -h run by hand in sequence (one round: Flite is slow). Both sides
# measured in this run.
set -e
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export TEMP="$WORK/temp" XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$TEMP" "$WORK/out" "$WORK/hand" "$WORK/batch" "$WORK/pieces"
CONVERT="$BUILD/src/quillon-convert"
SPEAK="$BUILD/src/quillon-speak"
now() { date +%s.%N; }

makedoc() {
    i=0
    : > "$2"
    while [ "$(wc -c < "$2")" -lt "$1" ]; do
        i=$((i + 1))
        echo "Paragraph $i of this document, with plain words to be spoken aloud. It ends here." >> "$2"
    done
}
for k in 0 1 2 3 4 5 6 7 8 9; do makedoc 20000 "$WORK/batch/b$k.txt"; done
PROFILE="file://$WORK/profile"
soffice --headless --norestore "-env:UserInstallation=$PROFILE" --convert-to docx --outdir "$WORK/batch" "$WORK"/batch/*.txt >/dev/null 2>&1
rm -f "$WORK"/batch/*.txt

# The start: a worker that speaks one word, against the same word spoken by a
# worker that is already loaded (the speech of a whole piece, for scale).
start_ms() {
    : > "$WORK/times"
    k=0
    while [ $k -lt 30 ]; do
        k=$((k + 1))
        t0=$(now); echo "$2" | "$SPEAK" $1 > /dev/null; t1=$(now)
        echo "($t1 - $t0) * 1000" | bc -l >> "$WORK/times"
    done
    sort -n "$WORK/times" | sed -n 15p | cut -c1-5
}
piece=$(head -c 2000 "$BUILD/../README.md" | tr -c 'a-zA-Z .,\n' ' ')
echo "a speech worker's start and one word: espeak-ng $(start_ms "" "word") ms, Flite slt $(start_ms "--voice flite:cmu_us_slt" "word") ms; a 2,000-byte piece: espeak-ng $(start_ms "" "$piece") ms"

# CPU time of a batch of ten 20,000-character documents, and of its speech
# alone: every piece spoken by a worker of its own, as the converter does.
cpu() { /usr/bin/time -f "%U %S" "$@" 2>&1 >/dev/null | tail -1 | awk '{print $1 + $2}'; }
total=$(cpu "$CONVERT" --no-cache --rate 0 --out "$WORK/out" "$WORK"/batch/*.docx)
soffice --headless --norestore "-env:UserInstallation=$PROFILE" --convert-to "txt:Text (encoded):UTF8" --outdir "$WORK/hand" "$WORK"/batch/*.docx >/dev/null 2>&1
cat "$WORK"/hand/*.txt | tr 'A-Z\n' 'a-z ' | fold -s -w 2000 | split -l 1 - "$WORK/pieces/p"
printf 'for p in "$1"/p*; do "$2" < "$p" > /dev/null; done\n' > "$WORK/speak_all.sh"
speech=$(cpu sh "$WORK/speak_all.sh" "$WORK/pieces" "$SPEAK")
t1=$(now); taskset -c 0 "$CONVERT" --no-cache --rate 0 --jobs 1 --out "$WORK/out" "$WORK"/batch/*.docx >/dev/null 2>&1; t2=$(now)
"$CONVERT" --no-cache --rate 0 --out "$WORK/out" "$WORK"/batch/*.docx >/dev/null 2>&1; t3=$(now)
one=$(echo "$t2 - $t1" | bc -l); every=$(echo "$t3 - $t2" | bc -l); cores=$(nproc)
# Amdahl's law from the two runs: the share that did not gain from the second core.
serial=$(echo "s = ($cores * $every / $one - 1) / ($cores - 1); if (s < 0) s = 0; s" | bc -l)
echo "speech's share of the CPU time of a batch of ten 20,000-character documents: $(echo "$speech / $total" | bc -l | cut -c1-5) ($speech s of $total s)"
echo "the batch on $cores cores takes $(echo "$every / $one" | bc -l | cut -c1-5) of its time on one; serial share $(echo "$serial" | cut -c1-5), so on 4, 8 and 16 cores it would run $(for n in 4 8 16; do echo "1 / ($serial + (1 - $serial) / $n)" | bc -l | cut -c1-4; done | tr '\n' ' ')times as fast as on one"

# Flite: four 20,000-character documents in the slt voice.
set -- "$WORK"/batch/b0.docx "$WORK"/batch/b1.docx "$WORK"/batch/b2.docx "$WORK"/batch/b3.docx
byhand() {
    for d in "$@"; do
        name=$(basename "$d" .docx)
        soffice --headless --norestore "-env:UserInstallation=$PROFILE" --convert-to "txt:Text (encoded):UTF8" --outdir "$WORK/hand" "$d" >/dev/null 2>&1
        flite -voice slt -f "$WORK/hand/$name.txt" -o "$WORK/hand/$name-16k.wav"
        sox "$WORK/hand/$name-16k.wav" -r 22050 "$WORK/hand/$name.wav"
        lame --quiet -h "$WORK/hand/$name.wav" "$WORK/hand/$name.mp3"
        rm -f "$WORK/hand/$name-16k.wav" "$WORK/hand/$name.wav"
    done
}
slt=$("$CONVERT" --no-cache --list-voices | awk -F'\t' '/slt/ {print $1; exit}')
t0=$(now); byhand "$@"; t1=$(now)
"$CONVERT" --no-cache --voice "$slt" --rate 0 --out "$WORK/out" "$@" >/dev/null 2>&1; t2=$(now)
echo "a batch of four 20,000-character documents in Flite's slt voice: quillon-convert takes $(echo "($t2 - $t1) / ($t1 - $t0)" | bc -l | cut -c1-5) times the programs run by hand (target 0.60)"
