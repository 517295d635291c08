#!/usr/bin/env bash
# Installs every Debian 12 package Reelwright needs to build, run, test and benchmark.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  # build
  cmake ninja-build pkg-config g++ clang-format ccache librsvg2-bin
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-image-formats-plugins qt6-svg-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libavdevice-dev
  libjpeg62-turbo-dev libpng-dev libtiff-dev libgif-dev libimagequant-dev libcairo2-dev
  libv4l-dev fonts-dejavu-core
  # tests
  libgtest-dev ffmpeg imagemagick libtiff-tools poppler-utils xvfb xauth desktop-file-utils appstream
  # sanitizers and fuzzing: clang with its libFuzzer and sanitizer runtimes
  # (scripts/tsan-tests.sh, scripts/fuzz.sh)
  clang libclang-rt-14-dev
  # benchmarks
  libbenchmark-dev libjpeg-turbo-progs libvips-tools hyperfine
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "All dependencies are installed."
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Run as root or install sudo." >&2; exit 1; }
  as_root=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
