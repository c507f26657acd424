#!/usr/bin/env bash
# Builds everything with QUILLON_NO_SIMD (preset nosimd: Release, warnings as
# errors) and runs the whole suite, so that the plain paths are tested on
# their own and not only compared with the SIMD ones.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
cmake --preset nosimd
cmake --build --preset nosimd -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/nosimd --output-on-failure --no-tests=error -j "$jobs"
