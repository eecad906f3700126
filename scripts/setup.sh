#!/usr/bin/env bash
# Installs every Debian package the project needs to build and test:
# native and MinGW-w64 compilers, 64-bit Wine, Xvfb and the tools the
# end-to-end tests drive it with. Safe to run again: it only installs what
# is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev liblzma-dev libjpeg62-turbo-dev libpng-dev libgif-dev libcairo2-dev
  libmpg123-dev
  # ffmpeg encodes the reference sounds the decoders are checked against.
  ffmpeg
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  gcc-mingw-w64-x86-64-posix gcc-mingw-w64-i686-posix binutils-mingw-w64
  libz-mingw-w64-dev
  wine wine64
  xvfb x11-utils xdotool imagemagick fonts-wqy-microhei
  file python3 ccache
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# No recommends: wine's would pull in the 32-bit wine, which cannot run here
# and breaks the launcher for 64-bit programs.
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
