#!/bin/sh
# Draws the splash picture zastav.jpg (the program's own, made for it): a ledger page with
# the program's title. Needs ImageMagick and the DejaVu fonts; the result is committed, so
# building does not run this.
set -e
out=${1:-zastav.jpg}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
plain=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
convert -size 520x320 gradient:'#f4f1e6'-'#dfe8f2' \
  -fill none -stroke '#9bb1c8' -strokewidth 1 \
  -draw "line 40,150 480,150" -draw "line 40,180 480,180" -draw "line 40,210 480,210" \
  -draw "line 40,240 480,240" -draw "line 110,130 110,260" -draw "line 380,130 380,260" \
  -stroke '#2f5d8a' -strokewidth 3 -draw "rectangle 20,20 500,300" \
  -stroke none -fill '#2f5d8a' -font "$font" -pointsize 26 -gravity north -annotate +0+48 'Журнал учета' \
  -pointsize 26 -annotate +0+84 'счетов-фактур' \
  -fill '#4a4a4a' -font "$plain" -pointsize 15 -gravity south -annotate +0+34 'книга продаж • справочники • печать бланков' \
  -quality 90 "$out"
