#!/usr/bin/env bash
# Builds the Windows release on Debian 12: Qt's base, pugixml and GoogleTest
# from Debian's sources (cached), then the editor, talvexc and the tests with
# MinGW-w64, then an NSIS installer and a zip in build-windows/.
set -euo pipefail
source "$(dirname "$0")/common.sh"
start=$SECONDS
mkdir -p "$BUILD_DIR"

"$WIN_DIR/setup.sh"
"$WIN_DIR/build-deps.sh"
deps_done=$SECONDS

# The host renders the pictures (no SVG support in the Windows build) and
# builds the Linux virtual robot the Wine tests download to, and the Linux
# editor and talvexc the Wine tests time theirs against.
# An existing Linux build of the tree (TALVEX_HOST_BUILD, as CI has one) is reused.
host="${TALVEX_HOST_BUILD:-$BUILD_DIR/host}"
if [ ! -f "$host/CMakeCache.txt" ]; then
  cmake -S "$ROOT" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVEX_TESTS=OFF -DTALVEX_BENCH=OFF >/dev/null
fi
cmake --build "$host" --target talvex-iconrender talvex-robot talvex talvexc
ln -sfn "$(cd "$host" && pwd)" "$BUILD_DIR/host-build"
rendered="$BUILD_DIR/rendered"
rm -rf "$rendered"
mkdir -p "$rendered"
"$host/packaging/talvex-iconrender" --tree "$ROOT/src/resources" 4 "$rendered/resources"
"$host/packaging/talvex-iconrender" --ico "$ROOT/packaging/talvex.svg" "$rendered/talvex.ico"

cross="$BUILD_DIR/cross"
TALVEX_WIN_PREFIX="$PREFIX" cmake -S "$ROOT" -B "$cross" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$WIN_DIR/toolchain-mingw64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$PREFIX" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DTALVEX_PRERENDERED_DIR="$rendered" -DTALVEX_TESTS=ON -DTALVEX_BENCH=OFF >/dev/null
cmake --build "$cross"

# The folder users get: programs, data, Qt and the compiler's runtime.
version="$(sed -n 's/^project(talvex VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt").0"
stage="$BUILD_DIR/stage/TALVEX"
rm -rf "$BUILD_DIR/stage"
cmake --install "$cross" --prefix "$stage" >/dev/null
gcc_dir="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
for dll in "$gcc_dir/libstdc++-6.dll" "$gcc_dir/libgcc_s_seh-1.dll" \
  /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll; do
  cp "$dll" "$stage/"
done
for module in Core Gui Widgets PrintSupport; do
  cp "$PREFIX/bin/Qt6$module.dll" "$stage/"
done
mkdir -p "$stage/plugins/platforms" "$stage/plugins/styles" "$stage/translations"
# talvexc draws its exports on the offscreen platform.
cp "$PREFIX/plugins/platforms/qwindows.dll" "$PREFIX/plugins/platforms/qoffscreen.dll" "$stage/plugins/platforms/"
cp "$PREFIX/plugins/styles/qwindowsvistastyle.dll" "$stage/plugins/styles/"
cp "$ROOT/packaging/windows/qt.conf" "$stage/"
# Qt's own Chinese texts (file dialogs, message box buttons), as on Linux.
# The test programs find them beside the Qt they run with.
mkdir -p "$PREFIX/translations"
for qm in qtbase_zh_CN.qm qt_zh_CN.qm; do
  if [ -f "/usr/share/qt6/translations/$qm" ]; then
    cp "/usr/share/qt6/translations/$qm" "$stage/translations/"
    cp "/usr/share/qt6/translations/$qm" "$PREFIX/translations/"
  fi
done
x86_64-w64-mingw32-strip "$stage"/*.exe "$stage"/*.dll "$stage"/plugins/*/*.dll

installer="$BUILD_DIR/TALVEX-$version-windows-x64.exe"
zipfile="$BUILD_DIR/TALVEX-$version-windows-x64.zip"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$installer" \
  "$ROOT/packaging/windows/talvex.nsi"
rm -f "$zipfile"
(cd "$BUILD_DIR/stage" && zip -qr "$zipfile" TALVEX)

echo "Windows build done in $((SECONDS - start)) s (libraries $((deps_done - start)) s):"
ls -l "$installer" "$zipfile"
