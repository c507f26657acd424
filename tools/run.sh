#!/usr/bin/env bash
# Sets up and starts the program: installs the packages, builds, starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)"
if [ -x build/dev/src/app/quillon ]; then
  exec build/dev/src/app/quillon "$@"
fi
# Without the desktop program, show the engine at work on a real file.
exec build/dev/src/app/batch/quillon-batch "$@"
