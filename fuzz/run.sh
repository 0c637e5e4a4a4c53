#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given seconds.
# usage: fuzz/run.sh [seconds-per-target]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
command -v clang++ >/dev/null || { echo "clang++ is needed (apt-get install clang libclang-rt-14-dev)" >&2; exit 2; }
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTALVEX_FUZZ=ON -DTALVEX_TESTS=OFF -DTALVEX_BENCH=OFF >/dev/null
targets="${TALVEX_FUZZ_TARGETS:-xmlreader unescape program import arena simulation timeline}"
cmake --build build-fuzz --target $(printf "fuzz_%s " $targets)
for name in $targets; do
  seeds="fuzz/corpus/${name/xmlreader/xml}"
  if [ "$name" = import ]; then
    seeds="fuzz/corpus/program" # the import reads program texts too
  fi
  if [ "$name" = timeline ]; then
    seeds="fuzz/corpus/simulation" # the same arena and program inputs
  fi
  work="build-fuzz/corpus-$name"
  mkdir -p "$work"
  echo "== fuzz_$name for ${seconds}s"
  ./build-fuzz/fuzz/fuzz_$name -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 "$work" "$seeds"
done
