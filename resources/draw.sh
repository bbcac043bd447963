#!/bin/sh
# Draws the program's artwork with ImageMagick; the PNGs are committed, so this runs only when
# the artwork changes.
set -eu
cd "$(dirname "$0")"
BLUE='rgb(0,61,143)'
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
STRIP='-strip -define png:exclude-chunks=date,time'

# The letters SQL, 7 pixels high, in dark blue on white: 16 x 16, 24 bits, two colours.
points=$(awk '{ for (x = 1; x <= length($0); ++x) if (substr($0, x, 1) == "#") printf "point %d,%d ", x - 1, NR + 3 }' <<'PIXELS'
..###..###..#...
.#....#...#.#...
.#....#...#.#...
..##..#...#.#...
....#.#.#.#.#...
....#.#..#..#...
.###...##.#.####
PIXELS
)
convert -size 16x16 xc:white -fill "$BLUE" -draw "$points" $STRIP -type TrueColor PNG24:sql.png

# The application icon: a round badge, 128 x 128, 32 bits with alpha.
convert -size 128x128 xc:none \
    -fill "$BLUE" -draw 'circle 63.5,63.5 63.5,1' \
    -fill none -stroke white -strokewidth 4 -draw 'circle 63.5,63.5 63.5,10' \
    -fill 'rgb(255,190,40)' -stroke none -draw 'roundrectangle 30,84 97,90 3,3' \
    -fill white -font "$FONT" -pointsize 38 -gravity center -annotate +0-8 'SQL' \
    $STRIP PNG32:icon.png

# The icon in the sizes desktop menus ask for.
for size in 16 32 48 64; do
    convert icon.png -resize ${size}x${size} $STRIP PNG32:icon-$size.png
done
