#!/usr/bin/env bash
# Sets up and runs every test: installs the packages, builds with warnings as
# errors and runs the whole suite, runs clang-tidy over every source, runs it again with every SIMD path left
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
# The checks of .clang-tidy over every source, on the same compile database.
JOBS=$jobs tools/clang-tidy.sh "$PWD/build/ci"
# The Debian package, built as a user builds it, with no lintian error (its
# warnings are printed).
deb=$(JOBS=$jobs tools/build-deb.sh | tail -n 1)
lintian --fail-on error "$deb"
JOBS=$jobs tools/test-nosimd.sh
JOBS=$jobs tools/test-asan.sh
FUZZ_JOBS=$jobs tools/fuzz.sh --fixed
