#!/usr/bin/env bash
# Installs the Debian packages the project needs, but only when some are missing.
set -euo pipefail
packages=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  freeglut3-dev libglew-dev libgl-dev libx11-dev libpng-dev zlib1g-dev
  console-data
  xvfb xauth xdotool x11-utils x11-apps x11-xserver-utils x11-xkb-utils iproute2 imagemagick xfonts-base
)
# The full run (scripts/test.sh without WINDING_QUICK): the fuzzers, and the aarch64 compiler
# for the fault guard's other branch.
if [ "${WINDING_FUZZ:-0}" = 1 ]; then packages+=(clang libclang-rt-14-dev g++-aarch64-linux-gnu); fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
