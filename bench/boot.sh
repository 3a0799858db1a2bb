#!/usr/bin/env bash
# Boot time of `rook run`, whole processes on loopback, fastest of RUNS each:
#   - `rook run --fast` of the example game, whose "Init" quits at once, against `rook serve`'s
#     gate answering "no update": process start to "Init" and out (goal: 30 ms), on a later
#     launch (the document folder of an earlier run) and on a first launch (an empty one,
#     which writes the version files and the stored settings durably: three fsyncs);
#   - `rook run --lua` of an empty chunk: what process start costs (goal: 10 ms).
#   bench/boot.sh [BUILD_DIR] [RUNS]      defaults: build/release, 20
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/release}
runs=${2:-20}
rook=$dir/rook
[ -x "$rook" ] || { echo "boot.sh: $rook not built (./rook.sh build)" >&2; exit 2; }

tmp=$(mktemp -d /tmp/rook-boot.XXXXXX)
serve_pid=""
cleanup() { [ -n "$serve_pid" ] && kill "$serve_pid" 2>/dev/null && wait "$serve_pid" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cp -r examples/game "$tmp/game"
printf 'Log.Info("boot: Init")\nApplication.Quit()\n' >"$tmp/game/Lua/Init.lua"
sed -i "s#\"Gate\": *\"[^\"]*\"#\"Gate\": \"http://127.0.0.1:$port\"#" "$tmp/game/configServer.json"
"$rook" pack "$tmp/game" "$tmp/app.apk" >/dev/null
: >"$tmp/empty.lua"

"$rook" serve --gate "$port" --policy examples/policy.json >"$tmp/serve.log" 2>&1 &
serve_pid=$!
for _ in $(seq 100); do grep -q ready "$tmp/serve.log" && break; sleep 0.05; done
grep -q ready "$tmp/serve.log" || { echo "boot.sh: rook serve did not start" >&2; cat "$tmp/serve.log" >&2; exit 1; }

# best_ms FRESH CMD...: the shortest wall time of $runs runs, in milliseconds; FRESH=1 starts
# each from an empty document folder, as a first launch
best_ms() {
  local fresh=$1 best="" t0 t1 t
  shift
  for _ in $(seq "$runs"); do
    [ "$fresh" = 1 ] && rm -rf "$tmp/doc" "$tmp/doc.device"
    t0=$(date +%s%N)
    "$@" >"$tmp/run.log" 2>&1 || { echo "boot.sh: $* failed" >&2; tail -20 "$tmp/run.log" >&2; exit 1; }
    t1=$(date +%s%N)
    t=$(( (t1 - t0) / 1000 ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

first=$(best_ms 1 "$rook" run --app "$tmp/app.apk" --doc "$tmp/doc" --fast)
grep -q "boot: Init" "$tmp/run.log" || { echo "boot.sh: the run did not reach Init" >&2; tail -20 "$tmp/run.log" >&2; exit 1; }
later=$(best_ms 0 "$rook" run --app "$tmp/app.apk" --doc "$tmp/doc" --fast)
grep -q "boot: Init" "$tmp/run.log" || { echo "boot.sh: the run did not reach Init" >&2; tail -20 "$tmp/run.log" >&2; exit 1; }
lua=$(best_ms 0 "$rook" run --lua "$tmp/empty.lua")
printf 'boot to "Init", rook run --fast (NoUpdate, loopback gate), later launch: %6s ms (goal <= 30 ms)\n' "$later"
printf 'the same, first launch (empty document folder):                          %6s ms\n' "$first"
printf 'rook run --lua of an empty chunk:                                        %6s ms (goal <= 10 ms)\n' "$lua"
printf 'a process that does nothing (/bin/true), the floor:                      %6s ms\n' "$(best_ms 0 /bin/true)"
