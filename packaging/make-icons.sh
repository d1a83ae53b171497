#!/usr/bin/env bash
# Draws the theme icons from the program's icon (resources/images/QT40.ico,
# icon 128 of the resource scripts): the program icon at every theme size and
# the icon of project files (.bdg), a page with the program's 16-pixel picture
# on it. The pictures are pixel art, so they are scaled without smoothing.
# Run it after the program icon changes; the PNGs are kept beside it, so the
# build needs no ImageMagick.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
ico="$here/../resources/images/QT40.ico"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 32x32 page with a folded corner, the 16-pixel program picture centred on it.
convert -size 32x32 xc:none -fill white -stroke '#404040' -strokewidth 1 \
  -draw 'polygon 5,1 20,1 27,8 27,30 5,30' \
  -fill '#c0c0c0' -draw 'polygon 20,1 20,8 27,8' \
  "$ico[1]" -geometry +8+11 -composite "$work/page32.png"

for size in 16 32 48 64 128 256; do
  mkdir -p "$here/icons/$size"
  if [[ $size -eq 16 ]]; then
    convert "$ico[1]" -define png:exclude-chunks=date,time -strip "$here/icons/$size/qt40-downloader.png"
  else
    convert "$ico[0]" -filter point -resize "${size}x${size}" -strip \
      -define png:exclude-chunks=date,time "$here/icons/$size/qt40-downloader.png"
  fi
  convert "$work/page32.png" -filter point -resize "${size}x${size}" -strip \
    -define png:exclude-chunks=date,time "$here/icons/$size/application-x-qt40-project.png"
done
