#!/usr/bin/env bash
# Sets up and starts the program: installs what building and running it needs
# (not the test tools), builds quillon and quillon-batch (not the tests and
# benchmarks) in build/run, and starts quillon with the arguments given.
#
#   tools/run.sh [FILE]            starts the desktop program (FILE opens in File Load)
#   tools/run.sh --build-only      builds both programs and says where they are
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --run
cmake --preset run >/dev/null
targets=(quillon-batch)
if ! grep -q '^QUILLON_BUILD_UI:BOOL=OFF$' build/run/CMakeCache.txt; then
  targets+=(quillon)
fi
cmake --build --preset run -j "${JOBS:-$(nproc)}" --target "${targets[@]}"
if [ "${1:-}" = "--build-only" ]; then
  echo "Built: build/run/src/app/batch/quillon-batch${targets[1]:+ and build/run/src/app/quillon}"
  exit 0
fi
if [ -x build/run/src/app/quillon ]; then
  exec build/run/src/app/quillon "$@"
fi
# Without the desktop program, the engine alone.
exec build/run/src/app/batch/quillon-batch "$@"
