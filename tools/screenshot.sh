#!/usr/bin/env bash
# Starts the desktop program under a virtual X server, shows a dump of the
# start of the image and saves a picture of the main window.
#   tools/screenshot.sh [output.png]     (default docs/main-window.png)
# Needs a build (cmake --preset dev && cmake --build build/dev), xvfb-run,
# xdotool and ImageMagick's import. The user's own settings are not touched.
set -euo pipefail

out=$(realpath -m "${1:-$(dirname "$0")/../docs/main-window.png}")
cd "$(dirname "$0")/.."
bin=${QUILLON_BIN:-build/dev/src/app/quillon}
if [ ! -x "$bin" ]; then
  echo "no program at $bin: build it first" >&2
  exit 1
fi

if [ -z "${QUILLON_IN_XVFB:-}" ]; then
  exec env QUILLON_IN_XVFB=1 xvfb-run -a -s '-screen 0 1280x800x24' "$0" "$out"
fi

config=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$config"' EXIT
XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=xcb "$bin" &
pid=$!

win=$(xdotool search --sync --onlyvisible --name '^Quillon$' | head -n 1)
# There is no window manager: focus the window directly.
xdotool windowfocus --sync "$win"
sleep 0.5
# From "File Load", the tab order reaches "Dump" after eight steps.
xdotool key --window "$win" --delay 50 Tab Tab Tab Tab Tab Tab Tab Tab space
sleep 0.5
mkdir -p "$(dirname "$out")"
import -window "$win" "$out"
echo "saved $out"
