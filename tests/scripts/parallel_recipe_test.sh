#!/bin/sh
# The README's recipe for spreading a library over machines with GNU parallel:
# this machine's own slots and one more machine (an ssh that runs its commands
# in a home folder of its own here, so documents and MP3s really travel). Each
# quillon-convert takes a batch of documents, so the word processor starts once
# per batch, not once per document.
set -eu
CONVERT=$1/src/quillon-convert
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() {
    echo "FAIL: $*" >&2
    for f in stdout stderr; do [ -s "$WORK/$f" ] && { echo "-- $f:"; cat "$WORK/$f"; } >&2; done
    [ -d "$WORK/library" ] && (cd "$WORK" && echo "-- files:" && find library remote -type f) >&2
    exit 1
}
command -v parallel >/dev/null || fail "GNU parallel is missing; run make setup"
command -v rsync >/dev/null || fail "rsync is missing; run make setup"

mkdir -p "$WORK/library/letters" "$WORK/library/notes and drafts" "$WORK/home" "$WORK/temp" \
    "$WORK/remote" "$WORK/bin"
echo "The first letter of the library, short and plain." >"$WORK/library/letters/first.txt"
echo "A second letter that waits in the same folder." >"$WORK/library/letters/second.txt"
echo "A third letter, the last of them." >"$WORK/library/letters/third.txt"
echo "Notes with a space in the folder's name." >"$WORK/library/notes and drafts/notes.txt"
echo "Drafts beside the notes." >"$WORK/library/notes and drafts/drafts.txt"

# The other machine: ssh to it runs the command in its home, $WORK/remote.
cat >"$WORK/bin/ssh-to-remote" <<'SSH'
#!/bin/sh
while [ $# -gt 0 ]; do
    case "$1" in
    -l | -o | -p | -S) shift 2 ;;
    -*) shift ;;
    *) break ;;
    esac
done
shift
[ "${1-}" = "--" ] && shift
cd "$REMOTE" || exit 255
# As sshd does: a login's own HOME and SHELL. Without SHELL parallel's remote
# side runs nothing and still reports success.
HOME=$REMOTE SHELL=/bin/sh exec sh -c "$*"
SSH
# Every start of the word processor, sandboxed or not, leaves a line in starts.
for program in soffice bwrap; do
    real=$(command -v $program) || continue
    cat >"$WORK/bin/$program" <<WRAP
#!/bin/sh
case "\$*" in *--convert-to*) echo start >>"$WORK/starts" 2>/dev/null ;; esac
exec "$real" "\$@"
WRAP
done
chmod +x "$WORK/bin/"*
# Inside the sandbox /tmp is empty, so a wrapped soffice under it cannot be
# seen there: with bubblewrap at hand only bubblewrap is wrapped.
if command -v bwrap >/dev/null; then rm "$WORK/bin/soffice"; fi

cd "$WORK/library"
find . -name '*.txt' -print0 |
    PATH="$WORK/bin:$PATH" REMOTE="$WORK/remote" PARALLEL_RSYNC_OPTS='-rlDzR --old-args' \
    HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" TEMP="$WORK/temp" \
    parallel -0 --will-cite -N 2 --ssh "$WORK/bin/ssh-to-remote" \
        --sshlogin 1/:,1/alice@remote --transferfile {} --return {.}.mp3 --cleanup \
        "$CONVERT" --beside --quiet {} >"$WORK/stdout" 2>"$WORK/stderr" ||
    fail "the recipe failed"

for doc in letters/first letters/second letters/third "notes and drafts/notes" \
    "notes and drafts/drafts"; do
    [ -f "$doc.txt" ] || fail "$doc.txt is gone"
    [ -f "$doc.mp3" ] || fail "no MP3 for $doc.txt"
    [ "$(wc -c <"$doc.mp3")" -gt 5000 ] || fail "the MP3 of $doc.txt is too short"
    head -c 3 "$doc.mp3" | grep -q 'ID3' ||
        [ "$(head -c 2 "$doc.mp3" | od -An -tx1 | tr -d ' ')" = "fff3" ] ||
        [ "$(head -c 2 "$doc.mp3" | od -An -tx1 | tr -d ' ')" = "fff2" ] ||
        fail "$doc.mp3 does not start as an MP3"
done
[ "$(wc -l <"$WORK/stdout")" -eq 5 ] || fail "expected five MP3 paths, got: $(cat "$WORK/stdout")"
# Both machines had work, and left nothing of it behind on the other one.
grep -q "$WORK/remote/" "$WORK/stdout" || fail "the other machine converted nothing"
[ -z "$(find "$WORK/remote" -name '*.txt' -o -name '*.mp3')" ] ||
    fail "left on the other machine: $(find "$WORK/remote" -type f)"
# Five documents in batches of two: three batches, one start each.
[ "$(wc -l <"$WORK/starts")" -eq 3 ] ||
    fail "the word processor started $(wc -l <"$WORK/starts") times for three batches"
echo "1 passed, 0 failed"
