#!/usr/bin/env bash
# Hot-update download speed: the shell's downloader (bench/update_bench: five transfers at a
# time, bodies streamed to temporary files, each digest checked before it is moved into place)
# against `curl --parallel --parallel-max 5` fetching the same URLs into a folder, both from
# nginx on loopback. Best of 3 runs each. Then the comparison step's hashing (the shell's file
# MD5 over every file, as the version-list comparison does) against `md5sum` on the same files.
#   bench/update.sh [BUILD_DIR] [FILES] [SIZE_MIB]      defaults: build/release, 8, 128
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/release}
count=${2:-8}
mib=${3:-128}
bin=$dir/bench/update_bench
md5bin=$dir/bench/md5_bench
for b in "$bin" "$md5bin"; do [ -x "$b" ] || { echo "update.sh: $b not built (./rook.sh build)" >&2; exit 2; }; done
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || { echo "update.sh: nginx is not installed" >&2; exit 2; }
nginx=$(command -v nginx || echo /usr/sbin/nginx)

tmp=$(mktemp -d /tmp/rook-update.XXXXXX)
cleanup() { [ -f "$tmp/nginx.pid" ] && kill "$(cat "$tmp/nginx.pid")" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT

mkdir -p "$tmp/www/1.0.1/Bundles/Android" "$tmp/prefix"
: >"$tmp/list"
for i in $(seq 1 "$count"); do
  name=Bundles/Android/big$i
  head -c "$((mib * 1024 * 1024))" /dev/urandom >"$tmp/www/1.0.1/$name"
  printf '%s=%s=%s\n' "$name" "$(md5sum <"$tmp/www/1.0.1/$name" | cut -d' ' -f1)" "$((mib * 1024 * 1024))" >>"$tmp/list"
done
# nginx's workers run as another user when started by root.
chmod -R a+rX "$tmp"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$tmp/nginx.conf" <<CONF
daemon on;
worker_processes 2;
pid $tmp/nginx.pid;
error_log $tmp/prefix/error.log;
events { worker_connections 64; }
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
for _ in $(seq 50); do curl -sf -o /dev/null "$base/${name}" && break; sleep 0.1; done

# best_of CMD...: the shortest wall time of 3 runs, in seconds; each run starts from an empty folder
best_of() {
  local best="" t0 t1 t
  for _ in 1 2 3; do
    rm -rf "$tmp/out"; mkdir -p "$tmp/out"
    t0=$(date +%s.%N)
    "$@" >/dev/null
    t1=$(date +%s.%N)
    t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
    best=$(awk -v t="$t" -v b="$best" 'BEGIN { print (b == "" || t < b) ? t : b }')
  done
  echo "$best"
}

curl_all() {
  local args=()
  while IFS='=' read -r name _ _; do args+=(-o "$tmp/out/$name" "$base/$name"); done <"$tmp/list"
  curl -sf --create-dirs --parallel --parallel-max 5 "${args[@]}"
}
# The downloader retries failed files without end; a broken set-up must not hang the bench.
ours=$(best_of timeout 600 "$bin" "$base" "$tmp/list" "$tmp/out" 5)
(cd "$tmp/out" && md5sum -c --quiet <(awk -F= '{ print $2 "  " $1 }' "$tmp/list")) || { echo "update.sh: our files differ" >&2; exit 1; }
theirs=$(best_of curl_all)
(cd "$tmp/out" && md5sum -c --quiet <(awk -F= '{ print $2 "  " $1 }' "$tmp/list")) || { echo "update.sh: curl's files differ" >&2; exit 1; }

files=("$tmp"/www/1.0.1/Bundles/Android/big*)
cat "${files[@]}" >/dev/null
hash_ours() { for f in "${files[@]}"; do "$md5bin" "$f"; done; }
hash_theirs() { md5sum "${files[@]}"; }
hours=$(best_of hash_ours)
htheirs=$(best_of hash_theirs)

printf 'files       %d x %d MiB from nginx on loopback\n' "$count" "$mib"
printf 'downloader  %.3f s\n' "$ours"
printf 'curl        %.3f s   (--parallel --parallel-max 5)\n' "$theirs"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio       %.2f (ours / curl)\n", a / b }'
printf 'hashing     %.3f s   (file MD5 of every file, as the comparison step does)\n' "$hours"
printf 'md5sum      %.3f s\n' "$htheirs"
awk -v a="$hours" -v b="$htheirs" 'BEGIN { printf "ratio       %.2f (ours / md5sum)\n", a / b }'
