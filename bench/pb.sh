#!/usr/bin/env bash
# The "pb" module against its floors (bench/pb_bench): decode against raw Lua C API calls that
# build the same tables, encode against raw calls that only read every field of them, for a
# small, a medium and a large message. Prints each pair's time per message and the ratio
# module / floor (goals: decode within 1.5, encode within 2), each the fastest of
# PB_BENCH_REPETITIONS runs (default 9).
#   bench/pb.sh [BUILD_DIR]      default: build/release (a Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/release}
bin=$dir/bench/pb_bench
[ -x "$bin" ] || { echo "pb.sh: $bin not built (cmake --build $dir --target pb_bench)" >&2; exit 2; }

reps=${PB_BENCH_REPETITIONS:-9}
csv=$("$bin" --benchmark_format=csv --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true 2>/dev/null)
# The fastest of the runs of a benchmark (real time per message, in microseconds): on a busy
# machine the other runs measure the neighbours as much as the code.
fastest() { awk -F, -v n="\"$1\"" '$1 == n { t = $3; u = $5; gsub(/"/, "", u);
  if (u == "ns") t /= 1000; else if (u == "ms") t *= 1000; if (best == "" || t < best) best = t }
  END { print best }' <<<"$csv"; }

date -u '+%Y-%m-%d %H:%M UTC'
printf '%-8s %-7s %12s %12s %8s\n' "" "" "floor (us)" "pb (us)" "ratio"
sizes=(small medium large)
for way in Decode Encode; do
  for i in 0 1 2; do
    floor=$(fastest "${way}Floor/$i")
    module=$(fastest "${way}Module/$i")
    awk -v w="$way" -v s="${sizes[$i]}" -v f="$floor" -v m="$module" \
      'BEGIN { printf "%-8s %-7s %12.2f %12.2f %8.2f\n", w, s, f, m, m / f }'
  done
done
