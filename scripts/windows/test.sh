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
# Only pids this shell started: a robot started inside a download's command
# substitution leaves robot_pid unset here, and "kill 0" would end the whole
# process group, the caller included.
robot_pid=""
trap 'kill "$xvfb" 2>/dev/null || true; if [ -n "$robot_pid" ]; then kill "$robot_pid" 2>/dev/null || true; fi' EXIT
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

# The two speed goals are measured side by side with Linux and reported with
# the result of each; like the benchmarks they do not fail the tests, since a
# busy machine moves them (the figures of each run are in the report).
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
goal() { # name, measured, limit: whether measured <= limit
  if awk -v m="$2" -v l="$3" 'BEGIN { exit !(m <= l) }'; then
    say "goal met: $1"
  else
    say "goal NOT met: $1"
  fi
}

# 2. The editor on the windows platform under Xvfb: its start-up beside the
# Linux build's, and a screenshot.
talvex_window() { # the id of a mapped TALVEX window, if there is one
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | grep 'TALVEX流程图' | awk '{print $1}'); do
    if xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
      echo "$id"
      return 0
    fi
  done
  return 1
}
window_seconds() { # program...: seconds until its window is mapped; the program is ended again
  local t0 pid
  t0=$(date +%s.%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 1500); do
    if talvex_window >/dev/null; then
      awk -v a="$(date +%s.%N)" -v b="$t0" 'BEGIN { printf "%.3f", a - b }'
      kill "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null || true
      for _ in $(seq 1 100); do
        xwininfo -root -tree 2>/dev/null | grep -q 'TALVEX流程图' || break
        sleep 0.05
      done
      return 0
    fi
    sleep 0.02
  done
  kill "$pid" 2>/dev/null || true
  echo "never"
  return 1
}
# Wine's server and desktop are started first and kept up, as Windows is on a
# PC; one run of each program first, not counted, reads the files into memory.
# The runs then alternate, so that both sides see the same load.
"$WINE64" cmd /c exit >/dev/null 2>&1 || true
"$WINE64" explorer.exe /desktop >/dev/null 2>&1 &
desktop=$!
linux_talvex="$BUILD_DIR/host-build/src/talvex"
win_runs=()
linux_runs=()
if window_seconds "$WINE64" "$stage/talvex.exe" >/dev/null; then
  window_seconds "$linux_talvex" >/dev/null || true
  for _ in 1 2 3; do
    win_runs+=("$(window_seconds "$WINE64" "$stage/talvex.exe" || true)")
    linux_runs+=("$(window_seconds "$linux_talvex" || true)")
  done
  "$WINE64" "$stage/talvex.exe" >/dev/null 2>&1 &
  editor=$!
  for _ in $(seq 1 300); do talvex_window >/dev/null && break; sleep 0.1; done
  sleep 3
  xwd -id "$(talvex_window)" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$BUILD_DIR/windows-screenshot.png"
  kill "$editor" 2>/dev/null || true
  say "editor under Wine: screenshot $BUILD_DIR/windows-screenshot.png"
  win_start="$(printf '%s\n' "${win_runs[@]}" | median)"
  linux_start="$(printf '%s\n' "${linux_runs[@]}" | median)"
  say "start-up to a visible window, median of 3: Wine $win_start s (${win_runs[*]}), Linux $linux_start s (${linux_runs[*]}), ratio $(awk -v w="$win_start" -v l="$linux_start" 'BEGIN { printf "%.2f", w / l }')"
  goal "the editor starts under Wine within 2 times its Linux start-up" "$win_start" "$(awk -v l="$linux_start" 'BEGIN { print 2 * l }')"
else
  say "FAIL the editor showed no window under Wine"
  failures=$((failures + 1))
fi
kill "$desktop" 2>/dev/null || true
wineserver -k || true
sleep 1

# 3. Downloads through Wine's COM port to the Linux virtual robot, beside the
# same download by the Linux build. The robot reports how long the transfer
# took on the line, from its first byte to its last acknowledgement; the goal
# is judged on that, and the whole talvexc command's time, which adds
# starting the program under Wine, is reported with it. The protocol's floor
# is its 50 ms pause after each data packet, 125 of them per 8,000 bytes.
program="$BUILD_DIR/download.txt"
{
  printf 'qzrobot\r\nstart\r\n'
  for i in $(seq 1 700); do printf 'fd(%d);\r\n' $((i % 100)); done
  printf 'end\r\n'
} >"$program"
linux_talvexc="$BUILD_DIR/host-build/tools/talvexc"
download() { # wine|linux: one download; prints "command-seconds line-seconds bytes"
  local received="$BUILD_DIR/received.txt" out="$BUILD_DIR/robot.out" err="$BUILD_DIR/robot.err" pty t0 t1 rc
  rm -f "$received" "$out"
  "$robot" --out "$received" >"$out" 2>"$err" &
  robot_pid=$!
  for _ in $(seq 1 300); do [ -s "$out" ] && break; sleep 0.1; done
  pty="$(head -1 "$out")"
  t0=$(date +%s.%N)
  set +e
  if [ "$1" = wine ]; then
    ln -sfn "$pty" "$WINEPREFIX/dosdevices/com5"
    "$WINE64" "$stage/talvexc.exe" send --port 5 "$(winepath -w "$program")" >"$BUILD_DIR/send.out" 2>&1
  else
    QT_QPA_PLATFORM=offscreen "$linux_talvexc" send --port "$pty" "$program" >"$BUILD_DIR/send.out" 2>&1
  fi
  rc=$?
  set -e
  t1=$(date +%s.%N)
  wait "$robot_pid" || true
  if [ "$rc" -ne 0 ] || [ ! -s "$received" ] || ! cmp -s <(tr -d '\r\n' <"$received") <(tr -d '\r\n' <"$program"); then
    cat "$BUILD_DIR/send.out" "$err" | head -20 >&2
    return 1
  fi
  echo "$(awk -v a="$t1" -v b="$t0" 'BEGIN { printf "%.3f", a - b }')" \
    "$(sed -n 's/.* in \([0-9.]*\) s on the line$/\1/p' "$err")" "$(wc -c <"$received")"
}
wine_cmd=()
wine_line=()
linux_line=()
bytes=0
download_failed=0
for _ in 1 2 3; do
  if result="$(download wine)"; then
    read -r c l bytes <<<"$result"
    wine_cmd+=("$c")
    wine_line+=("$l")
  else
    download_failed=1
  fi
  if [ -x "$linux_talvexc" ] && result="$(download linux)"; then
    read -r c l _ <<<"$result"
    linux_line+=("$l")
  fi
done
if [ "$download_failed" -eq 0 ]; then
  floor="$(awk -v n="$bytes" 'BEGIN { printf "%.3f", 125 * 0.05 * n / 8000 }')"
  line="$(printf '%s\n' "${wine_line[@]}" | median)"
  command="$(printf '%s\n' "${wine_cmd[@]}" | median)"
  ratio() { awk -v t="$1" -v f="$floor" 'BEGIN { printf "%.3f", t / f }'; }
  say "download through COM5 under Wine: $bytes bytes received intact; median of 3 on the line $line s (${wine_line[*]}), ratio $(ratio "$line") to the protocol's floor of $floor s; the whole talvexc command $command s (${wine_cmd[*]}), ratio $(ratio "$command")"
  if [ "${#linux_line[@]}" -gt 0 ]; then
    linux_median="$(printf '%s\n' "${linux_line[@]}" | median)"
    say "the same download on Linux, beside it: on the line $linux_median s (${linux_line[*]}), ratio $(ratio "$linux_median")"
  fi
  goal "a download through Wine's COM port within 1.10 times the protocol's floor" "$line" "$(awk -v f="$floor" 'BEGIN { print 1.10 * f }')"
else
  say "FAIL download through Wine's COM port"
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
