#!/usr/bin/env bash
# Many headless clients at once against one `rook serve` (gate and demo game server): COUNT
# `rook run` processes of the demo client start together, each passes the update check, logs
# in to the game server, sends an echo and quits. Prints how many got how far, against COUNT.
# The goal on a 15-processor machine is 1000 of 1000; the default count suits a 2-core one.
#   bench/clients.sh [BUILD_DIR] [COUNT] [--real]     defaults: build/release, 100, virtual clock
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/release}
count=${2:-100}
clock=--fast
label=virtual
if [ "${3:-}" = "--real" ]; then clock=""; label=real; fi
rook=$dir/rook
[ -x "$rook" ] || { echo "clients.sh: $rook not built (./rook.sh build)" >&2; exit 2; }
# Each client holds a few descriptors, the servers two per client.
[ "$(ulimit -n)" -ge $((count * 3 + 64)) ] || ulimit -n $((count * 3 + 64)) 2>/dev/null ||
  { echo "clients.sh: needs $((count * 3 + 64)) open files (ulimit -n)" >&2; exit 2; }

tmp=$(mktemp -d /tmp/rook-clients.XXXXXX)
serve_pid=""
cleanup() {
  [ -n "$serve_pid" ] && kill "$serve_pid" 2>/dev/null && wait "$serve_pid" 2>/dev/null
  if [ -n "${ROOK_BENCH_KEEP:-}" ]; then echo "clients.sh: kept $tmp" >&2; else rm -rf "$tmp"; fi
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cp -r examples/game "$tmp/game"
# The client alone: the update check, then the game server's login, push and echo.
cat >"$tmp/game/Lua/Init.lua" <<'LUA'
require("net/network")
require("demo/democlient").Start(GameVersion.FormalServer)
LUA
printf 'return { quitWhenDone = true }\n' >"$tmp/game/Lua/Demo/Options.lua"
sed -i "s#\"Gate\": *\"[^\"]*\"#\"Gate\": \"http://127.0.0.1:$port\"#" "$tmp/game/configServer.json"
"$rook" pack "$tmp/game" "$tmp/app.apk" >/dev/null

# The servers' default limits; only a count past the game server's 1024 connections raises it.
limits=()
[ "$count" -gt 1000 ] && limits=(--game-max-connections $((count + 64)))
"$rook" serve --gate "$port" --policy examples/policy.json --game 0 "${limits[@]}" >"$tmp/serve.log" 2>&1 &
serve_pid=$!
for _ in $(seq 100); do grep -q ready "$tmp/serve.log" && break; sleep 0.05; done
grep -q ready "$tmp/serve.log" || { echo "clients.sh: rook serve did not start" >&2; cat "$tmp/serve.log" >&2; exit 1; }

t0=$(date +%s%N)
pids=()
for i in $(seq "$count"); do
  "$rook" run --app "$tmp/app.apk" --doc "$tmp/doc$i" $clock --seconds 60 --log-level info \
    >"$tmp/run$i.log" 2>&1 &
  pids+=($!)
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=$((failed + 1)); done
t1=$(date +%s%N)

passed=$(grep -l "不需要更新" "$tmp"/run*.log | wc -l)
logged=$(grep -l "demo: login ok" "$tmp"/run*.log | wc -l)
done_=$(grep -l "demo: done" "$tmp"/run*.log | wc -l)
printf '%d clients started at once (%s clock), all ended in %.1f s\n' "$count" "$label" \
  "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print (b - a) / 1e9 }')"
printf '  passed the update check: %d of %d\n' "$passed" "$count"
printf '  logged in to the game:   %d of %d\n' "$logged" "$count"
printf '  echo answered (done):    %d of %d\n' "$done_" "$count"
[ "$failed" -eq 0 ] || printf '  runs that exited non-zero: %d\n' "$failed"
if [ "$done_" -ne "$count" ]; then
  first=$(grep -L "demo: done" "$tmp"/run*.log | head -1)
  echo "  first client that did not finish ($first):"
  grep -E "demo:|error|Err|失败|fail" "$first" | head -10 | sed 's/^/    /'
fi
