#!/usr/bin/env bash
# Starts the desktop program under a virtual X server, loads a bootloader
# from ../shared/corpus through File Load, opens Tools -> Export… and saves a
# picture of the dialog.
#   tools/screenshot-export.sh [output-directory]     (default docs/)
# Needs what tools/screenshot.sh needs. The user's own settings are not touched.
set -euo pipefail

source "$(dirname "$0")/screenshot-start.sh" "[Export]\\nFile=/home/dev/firmware/stk500.hex\\nFormat=HEX\\nWrittenOnly=1\\nVerify=1\\n" "$@"

win=$(xdotool search --sync --onlyvisible --name '^Quillon$' | head -n 1)
# There is no window manager: focus windows directly.
xdotool windowfocus --sync "$win"
sleep 0.5

# File Load has the focus at start: Tab reaches the file list, typing picks a
# file by its first letters, Enter loads, Enter closes "Load Complete!".
xdotool key --window "$win" space
dialog=$(xdotool search --sync --onlyvisible --name '^File Load$' | head -n 1)
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool key --delay 50 Tab
xdotool type --delay 50 stk5
sleep 0.3
xdotool key Return
sleep 0.5
xdotool key Return
sleep 0.3
xdotool windowfocus --sync "$win"

# Tools -> Export…, the item after Checksum.
xdotool key --window "$win" alt+t Down Return
export=$(xdotool search --sync --onlyvisible --name '^Export$' | head -n 1)
xdotool windowmove --sync "$export" 0 0
sleep 0.8
mkdir -p "$outdir"
import -window "$export" "$outdir/export.png"
echo "saved $outdir/export.png"
