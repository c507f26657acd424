#!/usr/bin/env bash
# Sets up and starts the program: installs the packages, builds it (the
# program alone, not the tests and benchmarks), starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset dev >/dev/null
target=quillon
if grep -q '^QUILLON_BUILD_UI:BOOL=OFF$' build/dev/CMakeCache.txt; then
  target=quillon-batch
fi
cmake --build --preset dev -j "$(nproc)" --target "$target"
if [ -x build/dev/src/app/quillon ]; then
  exec build/dev/src/app/quillon "$@"
fi
# Without the desktop program, show the engine at work on a real file.
exec build/dev/src/app/batch/quillon-batch "$@"
