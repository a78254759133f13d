#!/bin/sh
# Renders the PNG sizes of the icon from its SVG (needs rsvg-convert, Debian
# package librsvg2-bin). The PNGs are kept in the repository.
set -e
cd "$(dirname "$0")/../data/icons"
for size in 16 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}"
    rsvg-convert -w "$size" -h "$size" quillon.svg -o "${size}x${size}/quillon.png"
done
