#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over every source of the
# project in a build's compile database; exits non-zero on any finding.
# Usage: tools/clang-tidy.sh [build dir, default build/dev] [file regex]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/dev}"
filter="${2:-$root/(src|tests|bench)/}"

if [ ! -f "$build/compile_commands.json" ]; then
  cmake --preset dev -S "$root" >/dev/null
  build="$root/build/dev"
fi
# Qt's generated sources (moc) must exist for the Qt files to parse: one
# autogen target per library of the desktop layer (src/ui/CMakeLists.txt).
mapfile -t moc < <(cmake --build "$build" --target help 2>/dev/null |
  grep -o 'quillon_ui_[a-z]*_autogen\b' | sort -u || true)
if [ "${#moc[@]}" -gt 0 ]; then
  cmake --build "$build" --target "${moc[@]}" >/dev/null 2>&1 || true
fi

runner="$(command -v run-clang-tidy-14 || command -v run-clang-tidy)"
jobs="${JOBS:-$(nproc)}"
# The compile flags are g++'s: options clang does not know (-Wno-restrict) are
# not findings, also in a build with -Werror.
"$runner" -p "$build" -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option "$filter"
