#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need.
# Quick when everything is already there: apt is only called for what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools clang-14 clang-tidy-14 libclang-rt-14-dev
  srecord python3-intelhex python3-crccheck binutils hyperfine
  zlib1g-dev libcrcutil-dev libelf-dev
  xvfb xauth x11-apps imagemagick xdotool fonts-dejavu-core fonts-liberation2
  librsvg2-bin dpkg-dev desktop-file-utils appstream groff man-db file lintian
)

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
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
