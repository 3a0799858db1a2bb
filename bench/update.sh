#!/usr/bin/env bash
# Hot-update download speed: the shell's downloader (bench/update_bench: bodies streamed to
# temporary files and hashed as they arrive, each digest checked and the file flushed before
# it is moved into place) against `curl --parallel --parallel-max 5` fetching the same URLs
# into a folder, both from nginx on loopback; then the comparison step on a 20,000-entry
# version list (bench/compare_bench). Best of $RUNS runs each (default 3; the minute-long
# run of small files with one start a frame runs once).
#   bench/update.sh [BUILD_DIR]                     every set, in one run
#   bench/update.sh BUILD_DIR COUNT SIZE_KIB [SLOTS STARTS]...
#                                                   one set: COUNT files of SIZE_KIB, by default
#                                                   with 5 slots and 1 start a frame, then 0
# Sets: 1 x 1 GiB, 4 x 256 MiB, 8 x 128 MiB with five transfers at a time; 2000 x 8 KiB with
# one start a frame (the default), with "downloadStartsPerFrame" 0 (as many as there are
# free slots), and with that and 64 and 128 slots.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/release}
runs=${RUNS:-3}
bin=$dir/bench/update_bench
cmpbin=$dir/bench/compare_bench
for b in "$bin" "$cmpbin"; do [ -x "$b" ] || { echo "update.sh: $b not built (./rook.sh build)" >&2; exit 2; }; done
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || { echo "update.sh: nginx is not installed" >&2; exit 2; }
nginx=$(command -v nginx || echo /usr/sbin/nginx)

tmp=$(mktemp -d /tmp/rook-update.XXXXXX)
cleanup() { [ -f "$tmp/nginx.pid" ] && kill "$(cat "$tmp/nginx.pid")" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
mkdir -p "$tmp/www" "$tmp/prefix"
# nginx's workers run as another user when started by root.
chmod a+rX "$tmp" "$tmp/www"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$tmp/nginx.conf" <<CONF
daemon on;
worker_processes 2;
pid $tmp/nginx.pid;
error_log $tmp/prefix/error.log;
events { worker_connections 256; }
http {
  access_log off;
  sendfile on;
  default_type application/octet-stream;
  client_body_temp_path $tmp/prefix; proxy_temp_path $tmp/prefix; fastcgi_temp_path $tmp/prefix;
  uwsgi_temp_path $tmp/prefix; scgi_temp_path $tmp/prefix;
  server { listen 127.0.0.1:$port; root $tmp/www; }
}
CONF
"$nginx" -p "$tmp/prefix" -c "$tmp/nginx.conf"
base=http://127.0.0.1:$port/1.0.1
for _ in $(seq 50); do curl -s -o /dev/null "$base/" && break; sleep 0.1; done

# best_of N CMD...: the shortest wall time of N runs, in seconds; each run starts from an empty folder
best_of() {
  local n=$1 best="" t0 t1 t
  shift
  for _ in $(seq "$n"); do
    rm -rf "$tmp/out"; mkdir -p "$tmp/out"
    t0=$(date +%s.%N)
    "$@" >/dev/null
    t1=$(date +%s.%N)
    t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
    best=$(awk -v t="$t" -v b="$best" 'BEGIN { print (b == "" || t < b) ? t : b }')
  done
  echo "$best"
}

# publish COUNT SIZE_KIB: that many files of random bytes on the host, and their list
publish() {
  rm -rf "$tmp/www/1.0.1"
  python3 - "$tmp/www/1.0.1" "$tmp/list" "$1" "$2" <<'PY'
import hashlib, os, sys
root, listing, count, kib = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
os.makedirs(os.path.join(root, "Bundles/Android"), exist_ok=True)
with open(listing, "w") as out:
    for i in range(count):
        name = "Bundles/Android/f%d" % i
        md5 = hashlib.md5()
        with open(os.path.join(root, name), "wb") as f:
            left = kib * 1024
            while left:
                block = os.urandom(min(left, 1 << 20))
                f.write(block)
                md5.update(block)
                left -= len(block)
        out.write("%s=%s=%d\n" % (name, md5.hexdigest(), kib * 1024))
PY
  chmod -R a+rX "$tmp/www"
}

verify() {
  (cd "$tmp/out" && md5sum -c --quiet <(awk -F= '{ print $2 "  " $1 }' "$tmp/list")) || { echo "update.sh: $1's files differ" >&2; exit 1; }
}

curl_all() {
  local args=()
  while IFS='=' read -r name _ _; do args+=(-o "$tmp/out/$name" "$base/$name"); done <"$tmp/list"
  curl -sf --no-progress-meter --create-dirs --parallel --parallel-max 5 "${args[@]}"
}

# row LABEL COUNT SIZE_KIB [SLOTS STARTS RUNS]...: publishes the set, then for each
# SLOTS/STARTS/RUNS triple times the downloader and prints a row against curl's time
row() {
  local label=$1 count=$2 kib=$3 theirs ours
  shift 3
  publish "$count" "$kib"
  theirs=$(best_of "$runs" curl_all); verify curl
  while [ $# -ge 3 ]; do
    # The downloader retries failed files without end; a broken set-up must not hang the bench.
    ours=$(best_of "$3" timeout 900 "$bin" "$base" "$tmp/list" "$tmp/out" "$1" "$2"); verify downloader
    printf '%-14s %-24s %9.3f s %9.3f s %7.2f\n' "$label" "slots $1, starts $2" "$ours" "$theirs" \
      "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')"
    shift 3
  done
  rm -rf "$tmp/www/1.0.1" "$tmp/out"
}

printf '%-14s %-24s %11s %11s %7s\n' "files" "downloader" "ours" "curl" "ratio"
if [ $# -ge 3 ]; then
  set=("$2 x $3 KiB" "$2" "$3")
  shift 3
  [ $# -ge 2 ] || set -- 5 1 5 0
  while [ $# -ge 2 ]; do set+=("$1" "$2" "$runs"); shift 2; done
  row "${set[@]}"
  exit 0
fi
row "1 x 1 GiB" 1 1048576 5 1 "$runs"
row "4 x 256 MiB" 4 262144 5 1 "$runs"
row "8 x 128 MiB" 8 131072 5 1 "$runs"
row "2000 x 8 KiB" 2000 8 5 1 1 5 0 "$runs" 64 0 "$runs" 128 0 "$runs"

# The comparison step: 20,000 current files, every one hashed, 40 a frame.
read -r secs frames needed hashing < <("$cmpbin" "$tmp/doc" 20000 8)
printf 'comparison     20000 x 8 KiB, all current: %.3f s in %d frames (%d to download); hashing them alone %.3f s\n' \
  "$secs" "$frames" "$needed" "$hashing"
