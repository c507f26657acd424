#!/usr/bin/env bash
# Builds the Debian package of Quillon and prints its path.
#
#   tools/build-deb.sh [BUILD_DIR]        (default build/deb)
#
# A Release build of the two programs alone (no tests, no benchmarks) with
# Debian's own compiler and linker flags (hardening included, as
# dpkg-buildflags gives them), packed by `cpack -G DEB`. Install the result
# with `apt-get install ./quillon_*.deb`, or `dpkg -i` then `apt-get install -f`.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/deb}
jobs=${JOBS:-$(nproc)}
for tool in cpack dpkg-buildflags dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "build-deb: $tool is not on PATH (tools/install-deps.sh)" >&2; exit 1; }
done

# hardening=+all adds bind-now to the default relro, stack protector and
# fortify flags.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# Given on the command line, not through the environment, so that a build
# directory configured before takes them too.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DQUILLON_BUILD_TESTS=OFF -DQUILLON_BUILD_BENCH=OFF >/dev/null
# The build's own output goes to stderr: stdout carries the package's path alone.
cmake --build "$build" -j "$jobs" >&2
rm -f "$build"/quillon_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$PWD/$build"/quillon_*.deb
