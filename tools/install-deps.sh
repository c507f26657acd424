#!/usr/bin/env bash
# Installs the Debian packages Quillon needs.
#
#   tools/install-deps.sh          everything: the build, the tests, the checks and the tools
#   tools/install-deps.sh --run    only what building and running the two programs needs
#
# Quick when everything is already there: apt is only called for what is missing.
set -euo pipefail

# Building quillon and quillon-batch, and running them.
run_packages=(
  cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libelf-dev libssl-dev librsvg2-bin
)
# The tests, benchmarks, fuzzing, the peers they are checked against, the
# screenshots, the package build and its checks.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev clang-14 clang-tidy-14 libclang-rt-14-dev
  srecord python3-intelhex python3-crccheck binutils hyperfine openssl
  dfu-util python3-jsonschema
  zlib1g-dev libcrcutil-dev
  xvfb xauth x11-apps imagemagick xdotool fonts-dejavu-core fonts-liberation2
  dpkg-dev desktop-file-utils appstream shared-mime-info groff man-db file lintian
)

case ${1:-} in
  --run) packages=("${run_packages[@]}") ;;
  "") packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: tools/install-deps.sh [--run]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root, or install sudo, to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
