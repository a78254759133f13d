#!/bin/bash
# A stand-in for Piper's program, as its documentation gives its command line:
# the text on standard input, --model, --output_file, --length_scale,
# --json-input (lines {"text": ..., "output_file": ...}). It speaks a tone as
# long as the text at the voice's own sample rate, and refuses what Piper lacks.
model= output= scale=1 json=
while [ $# -gt 0 ]; do
    case "$1" in
        --help|-h) echo "usage: piper [options]"
                   echo "   -m FILE  --model FILE         path to onnx model file"
                   echo "   -f FILE  --output_file FILE   path to output WAV file"
                   echo "   --length_scale NUM            phoneme length (default: 1.0)"
                   echo "   --json-input                  stdin input is lines of JSON"
                   exit 0 ;;
        --model|-m) model=$2; shift 2 ;;
        --output_file|-f) output=$2; shift 2 ;;
        --length_scale) scale=$2; shift 2 ;;
        --json-input) json=1; shift ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
[ -f "$model" ] || { echo "no model: $model" >&2; exit 1; }
grep -q broken "$model" && { echo "cannot load model $model" >&2; exit 1; }
rate=$(grep -o '"sample_rate": *[0-9]*' "$model.json" | grep -o '[0-9]*$')
speak() {  # speak TEXT FILE
    local seconds
    seconds=$(echo "scale=3; (${#1} * 0.06 + 0.1) * $scale" | bc)
    sox -n -r "$rate" -b 16 -c 1 -e signed-integer "$2" synth "$seconds" sine 440 vol 0.5 pad 0.1 0
}
if [ -n "$json" ]; then
    while IFS= read -r line; do
        [[ $line =~ \"output_file\":\"([^\"]*)\" ]] || { echo "no output_file" >&2; exit 1; }
        file=${BASH_REMATCH[1]}
        [[ $line =~ \"text\":\"(.*)\"\} ]] || { echo "no text" >&2; exit 1; }
        speak "${BASH_REMATCH[1]}" "$file" || exit 1
    done
else
    [ -n "$output" ] || { echo "no output file" >&2; exit 1; }
    speak "$(cat)" "$output"
fi
