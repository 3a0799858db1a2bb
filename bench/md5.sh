#!/usr/bin/env bash
# File MD5 speed: Util::md5file (bench/md5_bench) against md5sum on one large file of random
# data, best of 3 runs each, after a warm-up read so both hash from the page cache.
#   bench/md5.sh [BUILD_DIR] [SIZE_MIB]      defaults: build/release, 1024
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/release}
mib=${2:-1024}
bin=$dir/bench/md5_bench
[ -x "$bin" ] || { echo "md5.sh: $bin not built (./rook.sh build)" >&2; exit 2; }

tmp=$(mktemp -d /tmp/rook-md5.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
file=$tmp/data.bin
head -c "$((mib * 1024 * 1024))" /dev/urandom >"$file"
cat "$file" >/dev/null

# best_of CMD...: the shortest wall time of 3 runs, in seconds
best_of() {
  local best="" t0 t1 t
  for _ in 1 2 3; do
    t0=$(date +%s.%N)
    "$@" >"$tmp/out"
    t1=$(date +%s.%N)
    t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
    best=$(awk -v t="$t" -v b="$best" 'BEGIN { print (b == "" || t < b) ? t : b }')
  done
  echo "$best"
}

ours=$(best_of "$bin" "$file"); ours_digest=$(cut -d' ' -f1 "$tmp/out")
theirs=$(best_of md5sum "$file"); theirs_digest=$(cut -d' ' -f1 "$tmp/out")

if [ "$ours_digest" != "$theirs_digest" ]; then
  echo "md5.sh: digests differ: ours $ours_digest, md5sum $theirs_digest" >&2
  exit 1
fi
printf 'file     %d MiB, digest %s\n' "$mib" "$ours_digest"
printf 'md5file  %.3f s\n' "$ours"
printf 'md5sum   %.3f s\n' "$theirs"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio    %.2f (ours / md5sum)\n", a / b }'
