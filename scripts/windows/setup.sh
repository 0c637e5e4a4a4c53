#!/usr/bin/env bash
# Installs what the Windows build and its tests need on Debian 12: the editor's
# own build packages (the host renders the pictures and runs the Linux robot),
# Debian's MinGW-w64 cross compiler, Wine, NSIS and the screenshot tools.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$ROOT/scripts/setup-debian.sh"
packages=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
  wine wine64 nsis zip dpkg-dev xz-utils
  xvfb xauth x11-utils x11-apps netpbm
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
