#!/usr/bin/env bash
# Framing speed: messages per second through reassembly and unpacking of a loopback stream
# (bench/netframe_bench), plain and gzip, against a raw read of the same stream. Prints each
# ratio framed / raw (1.0 would mean the framing is free) and the peak reassembly buffer.
#   bench/netframe.sh [BUILD_DIR]      default: build/release
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/release}
bin=$dir/bench/netframe_bench
[ -x "$bin" ] || { echo "netframe.sh: $bin not built (./rook.sh build)" >&2; exit 2; }
out=$(mktemp /tmp/rook-netframe.XXXXXX.json)
trap 'rm -f "$out"' EXIT
"$bin" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json >/dev/null
python3 - "$out" <<'PY'
import json, sys
rate, peak, frame = {}, {}, {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    name = b["run_name"]
    rate[name] = b["items_per_second"]
    if "peak_buffer" in b:
        peak[name], frame[name] = b["peak_buffer"], b["frame_bytes"]
print(f"{'stream':<16}{'raw msg/s':>14}{'framed msg/s':>14}{'ratio':>8}{'frame B':>10}{'peak buf B':>12}")
for kind, flag in (("Plain", 0), ("Gzip", 1)):
    for payload in (64, 1024, 16384):
        raw, framed = rate[f"Raw/{payload}/{flag}"], rate[f"{kind}/{payload}"]
        print(f"{kind + '/' + str(payload):<16}{raw:>14.0f}{framed:>14.0f}{framed / raw:>8.2f}"
              f"{frame[f'{kind}/{payload}']:>10.0f}{peak[f'{kind}/{payload}']:>12.0f}")
PY
