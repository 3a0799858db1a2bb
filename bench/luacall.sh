#!/usr/bin/env bash
# Per-frame Update dispatch to 10,000 script objects: the binding's LuaRef handles against
# raw Lua C API calls (bench/luacall_bench), by method name and through held function
# handles. Prints each pair's time per frame and the ratio handles / raw.
#   bench/luacall.sh [BUILD_DIR]      default: build/release
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/release}
bin=$dir/bench/luacall_bench
[ -x "$bin" ] || { echo "luacall.sh: $bin not built (./rook.sh build)" >&2; exit 2; }

csv=$("$bin" --benchmark_format=csv --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null)
# The median of each benchmark's real time per frame, in microseconds.
median() { awk -F, -v n="\"$1_median\"" '$1 == n { print $3 }' <<<"$csv"; }

printf '%-10s %12s %12s %8s\n' "" "raw (us)" "handle (us)" "ratio"
for pair in ByName Held; do
  raw=$(median "Raw$pair")
  handle=$(median "Handle$pair")
  awk -v p="$pair" -v r="$raw" -v h="$handle" 'BEGIN { printf "%-10s %12.1f %12.1f %8.2f\n", p, r, h, h / r }'
done
