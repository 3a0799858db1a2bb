#!/usr/bin/env bash
# Framing speed: messages per second through reassembly and unpacking of a loopback stream
# (bench/netframe_bench), plain and gzip, against a raw read of the same stream. Prints each
# ratio framed / raw (1.0 would mean the framing is free) and the peak reassembly buffer; then,
# the framing's own cost a message without the socket; and for frames of the largest length
# allowed (16 MiB), the most heap the reading held at once (counted by the bench's allocator)
# against the frame's size.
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
rate, peak, frame, heap = {}, {}, {}, {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    name = b["run_name"]
    rate[name] = b["items_per_second"]
    if "peak_buffer" in b:
        peak[name], frame[name] = b["peak_buffer"], b["frame_bytes"]
    if "peak_heap" in b:
        heap[name] = (b["frame_bytes"], b["peak_heap"])
print(f"{'stream':<16}{'raw msg/s':>14}{'framed msg/s':>14}{'ratio':>8}{'frame B':>10}{'peak buf B':>12}")
for kind, flag in (("Plain", 0), ("Gzip", 1)):
    for payload in (64, 1024, 16384):
        raw, framed = rate[f"Raw/{payload}/{flag}"], rate[f"{kind}/{payload}"]
        print(f"{kind + '/' + str(payload):<16}{raw:>14.0f}{framed:>14.0f}{framed / raw:>8.2f}"
              f"{frame[f'{kind}/{payload}']:>10.0f}{peak[f'{kind}/{payload}']:>12.0f}")
print(f"{'framing alone':<16}{'ns a message':>14}   (Plain's stream cut into reads from memory, no socket)")
for payload in (64, 1024):
    print(f"{'Plain/' + str(payload):<16}{1e9 / rate[f'Unsocketed/{payload}']:>14.1f}")
print(f"{'large frame':<16}{'frame B':>14}{'peak heap B':>14}{'ratio':>8}")
for kind, flag in (("Plain", 0), ("Gzip", 1)):
    size, top = heap[f"Large/{flag}"]
    print(f"{kind + '/16MiB':<16}{size:>14.0f}{top:>14.0f}{top / size:>8.2f}")
PY
