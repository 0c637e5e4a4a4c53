# Shared settings of the Windows build scripts; sourced, not run.
WIN_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$WIN_DIR/../.." && pwd)"
QT_VERSION=6.4.2
# The cache survives clean clones: Qt takes half an hour to build, so it is keyed
# by Qt's version and the hash of the scripts that build it and rebuilt only when
# either changes.
CACHE_ROOT="${TALVEX_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/talvex-windows}"
DEPS_HASH="$(cat "$WIN_DIR/build-deps.sh" "$WIN_DIR/toolchain-mingw64.cmake" | sha256sum | cut -c1-12)"
PREFIX="$CACHE_ROOT/qt-$QT_VERSION-$DEPS_HASH"
BUILD_DIR="${TALVEX_WIN_BUILD:-$ROOT/build-windows}"
WINE_PREFIX_DIR="${TALVEX_WINEPREFIX:-$BUILD_DIR/wineprefix}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
