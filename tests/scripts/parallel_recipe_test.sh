#!/bin/sh
# The README's recipe for spreading a library over machines with GNU parallel,
# run on this machine's own slots: one quillon-convert per document, each MP3
# beside its document.
set -eu
CONVERT=$1/src/quillon-convert
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v parallel >/dev/null || fail "GNU parallel is missing; run make setup"

mkdir -p "$WORK/library/letters" "$WORK/library/notes and drafts" "$WORK/home" "$WORK/temp"
echo "The first letter of the library, short and plain." >"$WORK/library/letters/first.txt"
echo "A second letter that waits in the same folder." >"$WORK/library/letters/second.txt"
echo "Notes with a space in the folder's name." >"$WORK/library/notes and drafts/notes.txt"

cd "$WORK/library"
find . -name '*.txt' -print0 |
    HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" TEMP="$WORK/temp" \
    parallel -0 --will-cite --sshlogin 2/: --transferfile {} --return {.}.mp3 --cleanup \
        "$CONVERT" --beside --quiet {} >"$WORK/stdout" 2>"$WORK/stderr" ||
    { cat "$WORK/stderr" >&2; fail "the recipe failed"; }

for doc in letters/first letters/second "notes and drafts/notes"; do
    [ -f "$doc.txt" ] || fail "$doc.txt is gone"
    [ -f "$doc.mp3" ] || fail "no MP3 for $doc.txt"
    [ "$(wc -c <"$doc.mp3")" -gt 5000 ] || fail "the MP3 of $doc.txt is too short"
    head -c 3 "$doc.mp3" | grep -q 'ID3' ||
        [ "$(head -c 2 "$doc.mp3" | od -An -tx1 | tr -d ' ')" = "fff3" ] ||
        [ "$(head -c 2 "$doc.mp3" | od -An -tx1 | tr -d ' ')" = "fff2" ] ||
        fail "$doc.mp3 does not start as an MP3"
done
[ "$(wc -l <"$WORK/stdout")" -eq 3 ] || fail "expected three MP3 paths, got: $(cat "$WORK/stdout")"
echo "1 passed, 0 failed"
