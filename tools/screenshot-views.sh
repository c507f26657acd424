#!/usr/bin/env bash
# Starts the desktop program under a virtual X server, loads two builds of
# one bootloader from ../shared/corpus over each other through File Load,
# and saves pictures of the Memory Map (whole and zoomed in with the wheel)
# and of the Hex View with its inspector.
#   tools/screenshot-views.sh [output-directory]     (default docs/)
# Needs what tools/screenshot.sh needs. The user's own settings are not touched.
set -euo pipefail

source "$(dirname "$0")/screenshot-start.sh" '' "$@"

win=$(xdotool search --sync --onlyvisible --name '^Quillon$' | head -n 1)
# There is no window manager: focus windows directly.
xdotool windowfocus --sync "$win"
sleep 0.5

# File Load has the focus at start; in the dialog, Tab reaches the file list,
# typing picks a file by its first letters, Enter loads, Enter closes
# "Load Complete!".
load() {
  xdotool key --window "$win" space
  local dialog
  dialog=$(xdotool search --sync --onlyvisible --name '^File Load$' | head -n 1)
  xdotool windowfocus --sync "$dialog"
  sleep 0.3
  xdotool key --delay 50 Tab
  xdotool type --delay 50 "$1"
  sleep 0.3
  xdotool key Return
  sleep 0.5
  xdotool key Return
  sleep 0.3
  xdotool windowfocus --sync "$win"
}
load stk5
load Mega

# View -> Memory Map, then View -> Hex View.
xdotool key --window "$win" alt+v Return
map=$(xdotool search --sync --onlyvisible --name '^Memory Map$' | head -n 1)
xdotool windowmove --sync "$map" 0 0
sleep 0.8
mkdir -p "$outdir"
import -window "$map" "$outdir/memory-map.png"
echo "saved $outdir/memory-map.png"

# Wheel up over the bar near 0003E000 (the data at the image's middle).
bar_x=$((11 + 0x3E000 * 778 / 0x80000))
xdotool mousemove --window "$map" "$bar_x" 35
for _ in $(seq 11); do
  xdotool click 4
  sleep 0.05
done
xdotool mousemove --window "$map" 400 300
sleep 0.8
import -window "$map" "$outdir/memory-map-zoomed.png"
echo "saved $outdir/memory-map-zoomed.png"

xdotool windowfocus --sync "$win"
xdotool key --window "$win" alt+v Down Return
hex=$(xdotool search --sync --onlyvisible --name '^Hex View$' | head -n 1)
xdotool windowmove --sync "$hex" 0 0
xdotool windowfocus --sync "$hex"
sleep 0.3
xdotool type --delay 50 3E0E0
sleep 0.3
# "Go To" stands to the right of the field.
xdotool mousemove --window "$hex" 207 21 click 1
sleep 0.3
# The caret two bytes on, a few selected: the inspector reads from the caret.
xdotool key Right Right shift+Right shift+Right shift+Right
xdotool key shift+Left shift+Left shift+Left
sleep 0.8
import -window "$hex" "$outdir/hex-view.png"
echo "saved $outdir/hex-view.png"
