#!/usr/bin/env bash
# Starts the desktop program under a virtual X server and saves a picture of
# the main window: with ../shared/corpus beside the checkout, after loading a
# real bootloader from the command line (File Load opens with it picked, Enter
# loads it) and dumping it, the status bar telling what was loaded; without
# it, a dump of the start of the empty image.
#   tools/screenshot.sh [output.png]     (default docs/main-window.png)
# Needs a build (tools/run.sh --build-only, or QUILLON_BIN=path), xvfb-run,
# xdotool and ImageMagick's import. The user's own settings are not touched.
set -euo pipefail

out=$(realpath -m "${1:-$(dirname "$0")/../docs/main-window.png}")
cd "$(dirname "$0")/.."
bin=${QUILLON_BIN:-build/run/src/app/quillon}
[ -x "$bin" ] || bin=build/dev/src/app/quillon
if [ ! -x "$bin" ]; then
  echo "no program at $bin: build it first" >&2
  exit 1
fi

if [ -z "${QUILLON_IN_XVFB:-}" ]; then
  exec env QUILLON_IN_XVFB=1 QUILLON_BIN="$bin" xvfb-run -a -s '-screen 0 1280x800x24' "$0" "$out"
fi

file=$PWD/../shared/corpus/optiboot_atmega328.hex
config=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$config"' EXIT
if [ -f "$file" ]; then
  XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=xcb "$bin" "$file" &
else
  XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=xcb "$bin" &
fi
pid=$!

win=$(xdotool search --sync --onlyvisible --name '^Quillon$' | head -n 1)
# There is no window manager: focus the windows directly.
if [ -f "$file" ]; then
  sleep 1
  dialog=$(xdotool search --sync --onlyvisible --name '^File Load$' | head -n 1)
  xdotool windowfocus --sync "$dialog"
  sleep 0.3
  xdotool key Return # Load
  sleep 1
  box=$(xdotool search --sync --onlyvisible --name '^Norvik$' | tail -n 1)
  xdotool windowfocus --sync "$box"
  xdotool key Return # "Load Complete!"
  sleep 0.8
  xdotool windowfocus --sync "$win"
  # From "File Load", "Dump" is eight steps on and its address field nine.
  xdotool key --delay 50 Tab Tab Tab Tab Tab Tab Tab Tab Tab End \
    BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace \
    7 e 0 0 shift+Tab space
else
  xdotool windowfocus --sync "$win"
  sleep 0.5
  xdotool key --window "$win" --delay 50 Tab Tab Tab Tab Tab Tab Tab Tab space
fi
sleep 0.5
mkdir -p "$(dirname "$out")"
import -window "$win" "$out"
echo "saved $out"
