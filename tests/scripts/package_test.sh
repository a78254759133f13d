#!/bin/sh
# Builds the Debian package, checks what it holds, and converts a sample document
# with the packaged quillon-convert: installed with apt-get when running as root,
# else unpacked into a folder of its own.
set -eu
BUILD=$1
WORK=$(mktemp -d)
INSTALLED=""
cleanup() {
    [ -z "$INSTALLED" ] || apt-get remove -y -q quillon-converter >/dev/null 2>&1 || true
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1 ||
    { cat "$WORK/cpack.log" >&2; fail "cpack did not build the package"; }
DEB=$(ls "$WORK"/pkg/quillon-converter_*.deb)

depends=$(dpkg-deb -f "$DEB" Depends)
for needed in libqt6core6 libqt6widgets6 libespeak-ng1 espeak-ng-data lame bubblewrap libreoffice-writer; do
    case "$depends" in *"$needed"*) ;; *) fail "the package does not depend on $needed" ;; esac
done

if [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$DEB" >"$WORK/apt.log" 2>&1 ||
        { cat "$WORK/apt.log" >&2; fail "apt-get could not install the package"; }
    INSTALLED=yes
    ROOT=""
else
    echo "not root: unpacking the package instead of installing it"
    dpkg-deb -x "$DEB" "$WORK/root"
    ROOT="$WORK/root"
fi

for file in /usr/bin/quillon /usr/bin/quillon-convert \
    /usr/libexec/quillon-converter/quillon-speak /usr/libexec/quillon-converter/quillon-read \
    /usr/share/applications/quillon.desktop /usr/share/metainfo/com.tarnwell.quillon.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/quillon.svg \
    /usr/share/icons/hicolor/48x48/apps/quillon.png \
    /usr/share/man/man1/quillon.1.gz /usr/share/man/man1/quillon-convert.1.gz \
    /usr/share/quillon-converter/HAND-M.CUR /usr/share/quillon-converter/drag.ico \
    /usr/share/quillon-converter/translations/quillon_de.qm \
    /usr/share/quillon-converter/translations/quillon_es.qm; do
    [ -f "$ROOT$file" ] || fail "the package has no $file"
done
desktop-file-validate "$ROOT/usr/share/applications/quillon.desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/com.tarnwell.quillon.metainfo.xml" >"$WORK/appstream.log" 2>&1 ||
    { cat "$WORK/appstream.log" >&2; fail "the AppStream metainfo is not valid"; }

# The converter finds its samples in the data folder, not beside itself.
SAMPLE="$ROOT/usr/share/quillon-converter/Samples/The Lighthouse Keeper's Morning.txt"
[ -f "$SAMPLE" ] || fail "the package has no samples"
mkdir -p "$WORK/home" "$WORK/temp" "$WORK/out"
HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" TEMP="$WORK/temp" \
    "$ROOT/usr/bin/quillon-convert" --out "$WORK/out" "$SAMPLE" >"$WORK/stdout" 2>"$WORK/stderr" ||
    { cat "$WORK/stderr" >&2; fail "the packaged quillon-convert did not convert a sample"; }
MP3="$WORK/out/The Lighthouse Keeper's Morning.mp3"
[ "$(cat "$WORK/stdout")" = "$MP3" ] || fail "printed $(cat "$WORK/stdout"), expected $MP3"
[ "$(wc -c <"$MP3")" -gt 10000 ] || fail "the MP3 is too short"
"$ROOT/usr/bin/quillon-convert" --version | grep -q '^quillon-convert ' || fail "no version"
# The installed converter finds its translations in the data folder.
LANGUAGE=de LC_ALL=de_DE.UTF-8 "$ROOT/usr/bin/quillon-convert" --help | grep -q '^Optionen:$' ||
    fail "the installed converter does not speak German in a German locale"
echo "1 passed, 0 failed"
