#!/bin/sh
# Starts the program on a virtual X server and saves a picture of its main
# window as $BUILD/screenshot.png. The program runs with a settings folder and
# TEMP of its own, so the user's settings are never touched.
set -e
BUILD=${1:-build}
PROGRAM="$BUILD/src/quillon"
OUT="$BUILD/screenshot.png"
[ -x "$PROGRAM" ] || { echo "No program at $PROGRAM; run make build first." >&2; exit 1; }
for tool in xvfb-run xwininfo import; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing; run make setup." >&2; exit 1; }
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/config/Tarnwell" "$WORK/temp" "$WORK/home/Desktop"
# A plain folder name for the picture, and the sample documents in the list.
printf '[Quillon Converter Software]\nText1=/home/alice/Audiobooks/\n' \
    >"$WORK/config/Tarnwell/Quillon Converter Software.ini"

cat > "$WORK/shot.sh" <<'INNER'
#!/bin/sh
# Runs inside the virtual X server: start, wait for the window, grab it.
PROGRAM=$1 OUT=$2
"$PROGRAM" "$(dirname "$PROGRAM")/Samples" &
pid=$!
id=""
tries=0
while [ -z "$id" ] && [ $tries -lt 240 ]; do
    if ! kill -0 $pid 2>/dev/null; then
        echo "The program ended before its window opened." >&2
        exit 1
    fi
    id=$(xwininfo -root -tree 2>/dev/null | grep '"Quillon Converter Software"' | awk '{print $1}' | head -n 1)
    [ -n "$id" ] || { sleep 0.5; tries=$((tries + 1)); }
done
if [ -z "$id" ]; then
    echo "The window did not open." >&2
    kill $pid
    exit 1
fi
sleep 1  # let the first paint finish
import -window "$id" "$OUT"
kill $pid
wait $pid 2>/dev/null || true
INNER

env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" TEMP="$WORK/temp" \
    xvfb-run -a -s "-screen 0 1024x768x24" sh "$WORK/shot.sh" "$PROGRAM" "$OUT"
echo "Saved $OUT"
