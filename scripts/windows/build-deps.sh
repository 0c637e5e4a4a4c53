#!/usr/bin/env bash
# Builds the Windows libraries the editor needs from Debian's own source packages
# (Qt's base, pugixml, GoogleTest) with Debian's MinGW-w64 cross compiler, into a
# cache folder that later builds reuse. Does nothing when that folder is complete.
set -euo pipefail
source "$(dirname "$0")/common.sh"

if [ -f "$PREFIX/.complete" ]; then
  echo "Windows libraries: using $PREFIX"
  exit 0
fi

work="$CACHE_ROOT/work-$DEPS_HASH"
rm -rf "$work" "$PREFIX"
mkdir -p "$work/lists/partial" "$PREFIX"
cd "$work"

# A private source list and package index, so the machine's apt configuration
# is never touched and nothing is left behind.
echo "deb-src http://deb.debian.org/debian bookworm main" >sources.list
apt_src=(-q -o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$work/lists" -o APT::Sandbox::User=root)
apt-get "${apt_src[@]}" update
apt-get "${apt_src[@]}" source qt6-base="$QT_VERSION+dfsg-10" pugixml googletest
qtsrc="$(find . -maxdepth 1 -type d -name "qt6-base-$QT_VERSION*" | head -1)"
pugisrc="$(find . -maxdepth 1 -type d -name 'pugixml-*' | head -1)"
gtestsrc="$(find . -maxdepth 1 -type d -name 'googletest-*' | head -1)"

toolchain="$WIN_DIR/toolchain-mingw64.cmake"
jobs="$(nproc)"

# Qt: only the modules the editor uses. Network, OpenGL, D-Bus, Sql and Vulkan
# are off; the +dfsg tarball lacks wintab, hence no tablet events. The bundled
# third-party libraries keep the result free of further DLLs.
mkdir -p qt-build
(cd qt-build && "../$qtsrc/configure" -release -shared -prefix "$PREFIX" \
  -xplatform win32-g++ -qt-host-path /usr \
  -nomake examples -nomake tests -no-opengl -no-dbus -no-feature-vulkan \
  -no-feature-network -no-feature-sql -no-feature-tabletevent \
  -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype -no-icu \
  -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
cmake --build qt-build --parallel "$jobs"
cmake --install qt-build

cmake -S "$pugisrc" -B pugi-build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF
cmake --build pugi-build --parallel "$jobs"
cmake --install pugi-build

cmake -S "$gtestsrc" -B gtest-build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
  -Dgtest_disable_pthreads=OFF
cmake --build gtest-build --parallel "$jobs"
cmake --install gtest-build

cd /
rm -rf "$work"
touch "$PREFIX/.complete"
echo "Windows libraries: built into $PREFIX"
