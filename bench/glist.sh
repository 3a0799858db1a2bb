#!/usr/bin/env bash
# The UI list (bench/glist_bench): one scroll by a row of a virtual list of 1,000,000 items
# (the items handed on and rendered), and a list of 2000 items made, then emptied and filled
# again from its pool.
#   bench/glist.sh [BUILD_DIR]      default: build/rel (a Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/rel}
[ -x "$dir/bench/glist_bench" ] || { echo "glist.sh: $dir/bench/glist_bench not built (cmake --build $dir --target glist_bench)" >&2; exit 2; }
date -u '+%Y-%m-%d %H:%M UTC'
"$dir/bench/glist_bench" "${GLIST_BENCH_ITEMS:-1000000}"
