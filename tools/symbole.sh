#!/bin/sh
# Makes icons/icon.png, icons/icon.ico and the hicolor PNGs from icons/icon.svg.
# Run by hand after changing the drawing; the outputs are committed.
# Every size is rendered from the drawing itself, so small sizes stay crisp.
set -eu
ordner=$(cd "$(dirname "$0")/../icons" && pwd)
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT

groessen="16 20 24 28 32 40 48 56 64 72 80 96 128 256"
bilder=""
for g in $groessen; do
    rsvg-convert -w "$g" -h "$g" "$ordner/icon.svg" -o "$arbeit/$g.png"
    bilder="$bilder $arbeit/$g.png"
done

# 32-bit entries; ImageMagick stores the ones below 256 as BMP, 256 as PNG.
# shellcheck disable=SC2086
convert $bilder -type TrueColorAlpha "$ordner/icon.ico"
cp "$arbeit/256.png" "$ordner/icon.png"

# The sizes of the ICO that the hicolor theme knows.
mkdir -p "$ordner/hicolor"
for g in 16 24 32 48 64 72 96 128 256; do
    cp "$arbeit/$g.png" "$ordner/hicolor/${g}x$g.png"
done
