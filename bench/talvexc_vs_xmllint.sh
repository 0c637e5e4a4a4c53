#!/usr/bin/env bash
# Times `talvexc gen` on a 20,000-block project against `xmllint --noout` on
# the same file, side by side in one run (goal: within 1.2 times xmllint's
# time). Needs libxml2-utils. The two take turns, so a machine that other work
# slows down slows both alike; CPU time (user + system) is the figure to judge
# by on a busy machine, wall time is shown beside it. hyperfine, when
# installed, gives its own comparison afterwards.
# Usage: bench/talvexc_vs_xmllint.sh [BUILD_DIR] [BLOCKS]
set -euo pipefail
build="${1:-build}"
blocks="${2:-20000}"
talvexc="$build/tools/talvexc"
[ -x "$talvexc" ] || { echo "no $talvexc; build the talvexc target first" >&2; exit 2; }
command -v xmllint >/dev/null || { echo "xmllint missing: apt-get install libxml2-utils" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/big.lcc"

# Every block kind in turn, with typical parameters, as the editor writes them.
awk -v n="$blocks" 'BEGIN {
  ORS = "\r\n"
  print "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"
  print "<TALVEX>"
  split("1 2 3 4 5 6 7 8 9 10 11 12 13 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32", t, " ")
  for (i = 0; i < n; i++) {
    k = t[i % 31 + 1]
    print "  <record>"
    print "    <CtrlNode type=\"" k "\">"
    if (k == 1 || k == 2) { print "      <mode>" i % 4 "</mode>"; print "      <wait>" i % 500 "</wait>" }
    else if (k == 3) { print "      <motorL>" i % 255 "</motorL>"; print "      <motorR>-" i % 255 "</motorR>" }
    else if (k == 5) { print "      <wait>" i % 1000 "</wait>" }
    else if (k == 6) { print "      <key>3</key>"; print "      <keycmd>-1</keycmd>"; print "      <content>1a2b3c4d</content>" }
    else if (k == 19) { for (d = 1; d <= 5; d++) print "      <data" d ">9</data" d ">"; print "      <speed>1</speed>" }
    else if (k == 20) { print "      <command>a=a+" i "</command>" }
    else if (k == 21 || k == 22 || k == 17) { print "      <var>" i % 26 "</var>"; print "      <index>" i % 8 "</index>" }
    else if (k == 26 || k == 28 || k == 29) { print "      <condition>a&lt;" i "</condition>" }
    else if (k == 23 || k == 25) { print "      <sub>MOVE" i % 7 "</sub>" }
    else { print "      <index>" i % 8 "</index>" }
    print "    </CtrlNode>"
    print "  </record>"
  }
  print "</TALVEX>"
}' > "$file"
echo "file: $blocks blocks, $(wc -c < "$file") bytes"

"$talvexc" gen "$file" > "$work/out.txt"
xmllint --noout "$file"
echo "program text: $(wc -l < "$work/out.txt") lines"

runs=20
TIMEFORMAT='%3R %3U %3S'
gen_wall=0; gen_cpu=0; lint_wall=0; lint_cpu=0
# Milliseconds of wall and CPU time of one run of the command given.
measure() {
  local t
  t=$( { time "$@" > /dev/null; } 2>&1 )
  read -r wall user sys <<< "$t"
  echo "$(awk -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN { printf "%d %d", w * 1000, (u + s) * 1000 }')"
}
for _ in $(seq 2); do "$talvexc" gen "$file" > /dev/null; xmllint --noout "$file"; done
for _ in $(seq "$runs"); do
  read -r w c <<< "$(measure "$talvexc" gen "$file")"; gen_wall=$((gen_wall + w)); gen_cpu=$((gen_cpu + c))
  read -r w c <<< "$(measure xmllint --noout "$file")"; lint_wall=$((lint_wall + w)); lint_cpu=$((lint_cpu + c))
done
awk -v gw="$gen_wall" -v gc="$gen_cpu" -v lw="$lint_wall" -v lc="$lint_cpu" -v n="$runs" 'BEGIN {
  printf "talvexc gen:    %6.1f ms wall, %6.1f ms CPU per run\n", gw / n, gc / n
  printf "xmllint --noout: %6.1f ms wall, %6.1f ms CPU per run\n", lw / n, lc / n
  printf "ratio: %.2fx wall, %.2fx CPU (goal: 1.2x)\n", gw / lw, gc / lc
}'
echo "load: $(uptime | sed 's/.*load average: //')"

if command -v hyperfine >/dev/null; then
  hyperfine --warmup 2 --runs "$runs" -N "$talvexc gen $file" "xmllint --noout $file" 2>&1 | grep -v '^ *$' \
    || hyperfine --warmup 2 --runs "$runs" "$talvexc gen $file" "xmllint --noout $file"
fi
