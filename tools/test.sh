#!/usr/bin/env bash
# Sets up and runs every test: installs the packages, builds with warnings as
# errors and runs the whole suite, runs it again with every SIMD path left
# out (the plain code non-x86 machines run), again under ASan and UBSan, and
# replays every fuzz target's seeds and gives it a fixed-seed run of a fixed
# number of executions (tools/fuzz.sh --fixed), so that CI passes or fails
# the same way every time.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=${JOBS:-$(nproc)}
cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --test-dir build/ci --output-on-failure --no-tests=error -j "$jobs"
JOBS=$jobs tools/test-nosimd.sh
JOBS=$jobs tools/test-asan.sh
FUZZ_JOBS=$jobs tools/fuzz.sh --fixed
