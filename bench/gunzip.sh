#!/usr/bin/env bash
# The capped gunzip of version lists (bench/gunzip_bench) on two inputs: a large list of
# 200,000 entries (about 20 MiB of text), timed against `gzip -dc`, and a decompression bomb
# (1 MiB of gzip that inflates to 1 GiB of zeros), which must be refused fast and in little
# memory.
#   bench/gunzip.sh [BUILD_DIR]      default: build/release
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/release}
bin=$dir/bench/gunzip_bench
[ -x "$bin" ] || { echo "gunzip.sh: $bin not built (./rook.sh build)" >&2; exit 2; }

tmp=$(mktemp -d /tmp/rook-gunzip.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
for i in $(seq 1 200000); do
  printf 'Bundles/Android/ui/panel_%06d.ab=%032x=%d\n' "$i" "$i" "$((i * 37))"
done | gzip -6 >"$tmp/list.gz"
head -c $((1024 * 1024 * 1024)) /dev/zero | gzip -9 >"$tmp/bomb.gz"

echo "list ($(stat -c %s "$tmp/list.gz") bytes of gzip):"
echo "  rook:    $("$bin" "$tmp/list.gz")"
t0=$(date +%s.%N); gzip -dc "$tmp/list.gz" >/dev/null; t1=$(date +%s.%N)
echo "  gzip -dc: $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }') s"
echo "bomb ($(stat -c %s "$tmp/bomb.gz") bytes of gzip, 1 GiB inflated):"
echo "  rook:    $("$bin" "$tmp/bomb.gz")"
