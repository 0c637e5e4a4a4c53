#!/usr/bin/env bash
# Tests the Windows build under Wine: every GoogleTest program (offscreen), the
# editor on the real windows platform under Xvfb with a screenshot, a download
# through Wine's COM port to the Linux virtual robot, and the installer's
# silent install, start and uninstall. Run scripts/windows/build.sh first.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cross="$BUILD_DIR/cross"
stage="$BUILD_DIR/stage/TALVEX"
robot="$BUILD_DIR/host-build/tools/talvex-robot"
installer="$(ls "$BUILD_DIR"/TALVEX-*-windows-x64.exe | head -1)"
report="$BUILD_DIR/test-report.txt"
: >"$report"
say() { echo "$*" | tee -a "$report"; }

# Wine draws even offscreen programs' hidden windows on an X display: a private one.
display=":$((90 + RANDOM % 9))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; kill ${robot_pid:-0} 2>/dev/null || true' EXIT
export DISPLAY="$display"
sleep 1

# A private Wine that reports Windows 10 and fetches nothing. Debian keeps the
# 64-bit loader out of PATH.
WINE64=/usr/lib/wine/wine64
[ -x "$WINE64" ] || WINE64="$(command -v wine64 || command -v wine)"
export WINEPREFIX="$WINE_PREFIX_DIR"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$WINE64" wineboot --init >/dev/null 2>&1
  wineserver -w
fi
"$WINE64" reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1

# The test programs find Qt and the compiler's runtime through WINEPATH.
gcc_dir="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
export WINEPATH="$(winepath -w "$PREFIX/bin");$(winepath -w "$gcc_dir");$(winepath -w /usr/x86_64-w64-mingw32/lib)"
export QT_PLUGIN_PATH="$(winepath -w "$PREFIX/plugins")"
failures=0

# 1. The whole GoogleTest suite, one program at a time.
total_passed=0
total_failed=0
total_skipped=0
for exe in "$cross"/tests/tests_*.exe; do
  name="$(basename "$exe" .exe)"
  log="$BUILD_DIR/$name.log"
  set +e
  (cd "$cross/tests" && QT_QPA_PLATFORM=offscreen timeout 900 "$WINE64" "$exe" --gtest_brief=1 >"$log" 2>&1)
  rc=$?
  set -e
  ran="$(sed -n 's/.*\[==========\] \([0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$log" | tail -1)"
  passed="$(sed -n 's/.*\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log" | tail -1)"
  skipped="$(sed -n 's/.*\[  SKIPPED \] \([0-9]*\) test.*/\1/p' "$log" | tail -1)"
  passed="${passed:-0}"
  skipped="${skipped:-0}"
  failed=$((${ran:-0} - passed - skipped))
  total_skipped=$((total_skipped + skipped))
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
  if [ "$rc" -ne 0 ]; then
    failures=$((failures + 1))
    say "FAIL $name (exit $rc): $passed passed, $failed failed; see $log"
    grep -E '^\[  FAILED  \]' "$log" | head -20 | tee -a "$report" || true
  else
    say "ok   $name: $passed passed, $skipped skipped"
  fi
done
say "GoogleTest under Wine: $total_passed passed, $total_failed failed, $total_skipped skipped"

# 2. The editor on the windows platform under Xvfb, and a screenshot.
window_seconds() { # program...: seconds until a TALVEX window is mapped
  local t0=$(date +%s.%N)
  "$@" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 1 600); do
    if xwininfo -root -tree 2>/dev/null | grep -q 'TALVEX流程图'; then
      awk -v a="$(date +%s.%N)" -v b="$t0" 'BEGIN { printf "%.2f", a - b }'
      echo "$pid" >"$BUILD_DIR/window.pid"
      return 0
    fi
    sleep 0.1
  done
  echo "never"
  return 1
}
# Wine itself is started once first, as on a PC where Windows is already up.
"$WINE64" cmd /c exit >/dev/null 2>&1 || true
if win_start="$(window_seconds "$WINE64" "$stage/talvex.exe")"; then
  sleep 3
  window="$(xwininfo -root -tree | grep 'TALVEX流程图' | head -1 | awk '{print $1}')"
  xwd -id "$window" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$BUILD_DIR/windows-screenshot.png"
  say "editor under Wine: window after $win_start s; screenshot $BUILD_DIR/windows-screenshot.png"
else
  say "FAIL the editor showed no window under Wine"
  failures=$((failures + 1))
fi
wineserver -k || true
sleep 1
linux_talvex="$BUILD_DIR/host-build/src/talvex"
if [ -x "$linux_talvex" ]; then
  linux_start="$(window_seconds "$linux_talvex")" || true
  kill "$(cat "$BUILD_DIR/window.pid")" 2>/dev/null || true
  say "editor on Linux: window after $linux_start s"
fi

# 3. A download through Wine's COM port to the Linux virtual robot.
program="$BUILD_DIR/download.txt"
{
  printf 'qzrobot\r\nstart\r\n'
  for i in $(seq 1 700); do printf 'fd(%d);\r\n' $((i % 100)); done
  printf 'end\r\n'
} >"$program"
received="$BUILD_DIR/received.txt"
rm -f "$received"
"$robot" --out "$received" >"$BUILD_DIR/robot.out" 2>"$BUILD_DIR/robot.err" &
robot_pid=$!
for _ in $(seq 1 50); do [ -s "$BUILD_DIR/robot.out" ] && break; sleep 0.1; done
pty="$(head -1 "$BUILD_DIR/robot.out")"
ln -sfn "$pty" "$WINEPREFIX/dosdevices/com5"
t0=$(date +%s.%N)
set +e
"$WINE64" "$stage/talvexc.exe" send --port 5 "$(winepath -w "$program")" >"$BUILD_DIR/send.out" 2>&1
rc=$?
set -e
t1=$(date +%s.%N)
wait "$robot_pid" || true
bytes=$(wc -c <"$received" 2>/dev/null || echo 0)
expected="$(grep -v '^\s*$' "$program" | tr -d '\r' | sed 's/$/\r/' | wc -c)"
if [ "$rc" -eq 0 ] && [ -s "$received" ] && cmp -s <(tr -d '\r\n' <"$received") <(tr -d '\r\n' <"$program"); then
  figures="$(awk -v a="$t1" -v b="$t0" -v n="$bytes" \
    'BEGIN { f = 125 * 0.05 * n / 8000; printf "%.2f s (protocol floor %.2f s, ratio %.3f)", a - b, f, (a - b) / f }')"
  say "download through COM5 under Wine: $bytes bytes in $figures"
else
  say "FAIL download through Wine's COM port (exit $rc, $bytes bytes received, about $expected expected)"
  cat "$BUILD_DIR/send.out" "$BUILD_DIR/robot.err" | head -20 | tee -a "$report"
  failures=$((failures + 1))
fi

# 4. The installer: silent install, the installed program runs, silent uninstall.
"$WINE64" "$installer" /S >/dev/null 2>&1 || true
wineserver -w
installed="$WINEPREFIX/drive_c/Program Files/TALVEX"
if [ -f "$installed/talvex.exe" ] && [ -f "$installed/uninstall.exe" ] &&
  "$WINE64" reg query 'HKCR\.lcc' 2>/dev/null | grep -q TALVEX.Project &&
  find "$WINEPREFIX/drive_c" -name 'TALVEX流程图.lnk' | grep -q . &&
  "$WINE64" "$installed/talvexc.exe" --help >/dev/null 2>&1; then
  say "installer: installed, Start menu entry and .lcc association present, talvexc runs"
else
  say "FAIL installer: files, Start menu entry or association missing"
  failures=$((failures + 1))
fi
"$WINE64" "$installed/uninstall.exe" /S >/dev/null 2>&1 || true
wineserver -w
sleep 2
wineserver -w
if [ ! -e "$installed/talvex.exe" ] && ! "$WINE64" reg query 'HKCR\TALVEX.Project' >/dev/null 2>&1; then
  say "uninstaller: files and association removed"
else
  say "FAIL uninstaller left files or the association behind"
  failures=$((failures + 1))
fi

say "installer size: $(stat -c %s "$installer") bytes"
if [ "$failures" -ne 0 ]; then
  say "Windows tests: $failures failed"
  exit 1
fi
say "Windows tests: all passed"
