#!/bin/sh
# Makes mulbo.ico, the Windows program's icon, from the menu icon mulbo.svg
# in the sizes Windows shows (librsvg2-bin and icoutils).
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 16 24 32 48 64 256; do
    rsvg-convert -w "$size" -h "$size" mulbo.svg -o "$work/mulbo-$size.png"
done
icotool -c -o mulbo.ico "$work"/mulbo-16.png "$work"/mulbo-24.png "$work"/mulbo-32.png \
    "$work"/mulbo-48.png "$work"/mulbo-64.png -r "$work"/mulbo-256.png

# The web app's icons, for installing the page (a Chromebook asks for these).
for size in 192 512; do
    rsvg-convert -w "$size" -h "$size" mulbo.svg -o "../web/page/icon-$size.png"
done
