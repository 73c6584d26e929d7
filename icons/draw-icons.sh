#!/bin/sh
# Renders every bitmap of the Zavrek application icon from the one drawing,
# zavrek.svg, at 1024 px, then scales down, writing beside this script:
#   16x16.png ... 512x512.png   the hicolor theme's sizes (16, 24, 32, 48, 64,
#                               128, 256, 512), installed for the desktop
#   128x128@2x.png              the double-density 128 px icon
#   icon.ico                    16-256 px, for Windows
#   window-icon-32.rgba         the 32 x 32 window icon as raw RGBA, compiled
#                               into the program
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert. Run it again after
# changing the drawing.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rsvg-convert --width 1024 --height 1024 zavrek.svg --output "$work/master.png"

# Scaling down one large rendering, rather than rendering each size, gives
# every size the same soft glow and the same weight of stroke.
write_png() { # size file
    convert "$work/master.png" -filter Lanczos -resize "$1x$1" -strip \
        -define png:exclude-chunks=date,time "PNG32:$2"
}
for size in 16 24 32 48 64 128 256 512; do
    write_png $size ${size}x${size}.png
done
write_png 256 128x128@2x.png
convert 16x16.png 32x32.png 48x48.png 256x256.png icon.ico
convert 32x32.png -depth 8 rgba:window-icon-32.rgba
