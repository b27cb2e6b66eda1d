#!/usr/bin/env bash
# Draws zinbrel.png, the 48 x 48 icon of both desktop entries: an open
# magazine page with text lines and a large "Z" on a rounded teal tile.
# Run it again after changing the drawing; the result is kept in the tree.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 48x48 xc:none \
  -fill '#1f6f78' -draw 'roundrectangle 1,1 46,46 8,8' \
  -fill '#f4f1e8' -draw 'polygon 9,8 39,8 39,40 9,40' \
  -fill '#c9c2ad' -draw 'rectangle 23,8 24,40' \
  -stroke '#d04a35' -strokewidth 3 -fill none \
  -draw 'polyline 12,13 21,13 12,27 21,27' \
  -stroke '#5a5a5a' -strokewidth 1 \
  -draw 'line 27,13 36,13' -draw 'line 27,17 36,17' -draw 'line 27,21 34,21' \
  -draw 'line 27,25 36,25' -draw 'line 27,29 35,29' -draw 'line 12,32 21,32' \
  -draw 'line 12,35 20,35' -draw 'line 27,33 36,33' -draw 'line 27,36 32,36' \
  -strip PNG32:zinbrel.png
