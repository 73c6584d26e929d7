#!/bin/sh
# Draws the Zavrek wordmark, frontend/img/logo.jpg: the name in amber over a
# night-blue plate, with a faint concentration curve behind it. 450 x 150 px,
# so it stays sharp in its 150 x 50 box on screens of up to 3x density.
# Needs ImageMagick's convert and the DejaVu fonts.
set -eu
out=${1:-"$(dirname "$0")/../frontend/img/logo.jpg"}
W=450
H=150

convert -size ${W}x${H} gradient:'#1e293b'-'#0b1120' \
    \( -size ${W}x${H} xc:none -fill none -stroke 'rgba(254,154,0,0.35)' -strokewidth 4 \
        -draw "path 'M 18,128 C 40,20 70,22 96,64 S 170,112 250,104 S 380,96 432,100'" \
       -stroke 'rgba(79,175,227,0.30)' -strokewidth 3 \
        -draw "path 'M 18,132 C 60,90 110,70 170,76 S 330,92 432,84'" \) -composite \
    \( -size ${W}x${H} xc:none -font DejaVu-Sans-Bold -pointsize 86 -kerning -2 -gravity center \
        -fill 'rgba(0,0,0,0.55)' -annotate +3+5 'Zavrek' -blur 0x4 \) -composite \
    \( -size ${W}x${H} gradient:'#ffd166'-'#fe9a00' \
        \( -size ${W}x${H} xc:black -font DejaVu-Sans-Bold -pointsize 86 -kerning -2 -gravity center \
            -fill white -annotate +0+0 'Zavrek' \) -alpha off -compose copy_opacity -composite \) \
    -compose over -composite \
    -fill '#fe9a00' -draw 'rectangle 0,146 450,150' \
    -strip -sampling-factor 4:2:0 -quality 86 "$out"
