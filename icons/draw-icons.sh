#!/bin/sh
# Draws the Zavrek application icon: an amber concentration curve (a bolus
# peak, then its decay) over faint effect bands on the night-blue plate of the
# wordmark. Renders at 1024 px and scales down, writing beside this script:
#   32x32.png, 128x128.png, 256x256.png, 128x128@2x.png  application icons
#   icon.ico                                             16-256 px, for Windows
#   window-icon-32.rgba                                  the 32 x 32 window icon as
#                                                        raw RGBA, compiled into the program
# Needs ImageMagick's convert. Run it again after changing the drawing.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
S=1024

# The plate: a rounded square with the wordmark's vertical gradient.
convert -size ${S}x${S} gradient:'#23324a'-'#0b1120' \
    \( -size ${S}x${S} xc:black -fill white -draw 'roundrectangle 40,40 983,983 200,200' \) \
    -alpha off -compose copy_opacity -composite "$work/plate.png"

# Effect bands, from calm to excessive, as soft stripes behind the curve.
convert -size ${S}x${S} xc:none \
    -fill 'rgba(79,175,227,0.20)' -draw 'rectangle 40,620 983,760' \
    -fill 'rgba(74,222,128,0.16)' -draw 'rectangle 40,480 983,620' \
    -fill 'rgba(250,204,21,0.14)' -draw 'rectangle 40,340 983,480' \
    -fill 'rgba(248,113,113,0.14)' -draw 'rectangle 40,200 983,340' \
    "$work/bands.png"

# The curve: time runs right, concentration up; a glow under the stroke keeps
# it readable at 32 px.
curve="stroke-linecap round stroke-linejoin round path 'M 150,840 L 300,210 C 360,430 460,560 600,620 S 820,690 880,700'"
convert -size ${S}x${S} xc:none -fill none -stroke 'rgba(254,154,0,0.45)' -strokewidth 150 \
    -draw "$curve" -blur 0x30 "$work/glow.png"
convert -size ${S}x${S} xc:none -fill none -stroke '#ffb020' -strokewidth 92 \
    -draw "$curve" "$work/curve.png"
# The baseline, the time axis.
convert -size ${S}x${S} xc:none -fill none -stroke 'rgba(226,232,240,0.55)' -strokewidth 36 \
    -draw 'stroke-linecap round line 150,860 880,860' "$work/axis.png"

convert "$work/plate.png" \
    \( "$work/bands.png" "$work/plate.png" -compose dst_in -composite \) -compose over -composite \
    "$work/axis.png" -composite "$work/glow.png" -composite "$work/curve.png" -composite \
    "$work/master.png"

write_png() { # size file
    convert "$work/master.png" -filter Lanczos -resize "$1x$1" -strip \
        -define png:exclude-chunks=date,time "PNG32:$2"
}
write_png 32 32x32.png
write_png 128 128x128.png
write_png 256 256x256.png
write_png 256 128x128@2x.png
for size in 16 48; do
    write_png $size "$work/$size.png"
done
convert "$work/16.png" 32x32.png "$work/48.png" 256x256.png icon.ico
convert 32x32.png -depth 8 rgba:window-icon-32.rgba
