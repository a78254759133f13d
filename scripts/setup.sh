#!/bin/sh
# Installs the Debian packages the build, the program and the tests need.
set -e
PACKAGES="cmake g++ make ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-tools-dev qt6-l10n-tools qt6-translations-l10n \
libgtest-dev libgmock-dev zlib1g-dev libespeak-ng-dev libtag1-dev espeak-ng-data espeak-ng libreoffice-writer-nogui \
flite1-dev flite nlohmann-json3-dev festival festival-dev festvox-us-slt-hts festvox-kallpc16k libsoxr-dev libcld2-dev libcmark-dev libzip-dev libpoppler-cpp-dev libpoppler-glib-dev libfribidi-dev libavcodec-dev libavformat-dev libmp3lame-dev poppler-utils sox \
lame mpg123 ffmpeg time bc xvfb xauth bubblewrap appstream \
fonts-liberation imagemagick x11-utils dpkg-dev desktop-file-utils shared-mime-info parallel rsync pandoc"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" = 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    SUDO="sudo -n"
else
    echo "Please run this once, then try again:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends $missing
