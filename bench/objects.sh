#!/usr/bin/env bash
# The scene object manager and the world map's scan (bench/objectmanager_bench,
# bench/loadmap_bench): CreateOrGetObj / RecycleObj per call on 100,000 objects and one
# destroy pass among them (it must stay within its 60 objects), then LoadMap's scan of two
# 1500 x 1500 textures against a plain C++ loop over the same pixels, with the ratio.
#   bench/objects.sh [BUILD_DIR]      default: build/rel (a Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/rel}
for b in objectmanager_bench loadmap_bench; do
  [ -x "$dir/bench/$b" ] || { echo "objects.sh: $dir/bench/$b not built (cmake --build $dir --target $b)" >&2; exit 2; }
done
date -u '+%Y-%m-%d %H:%M UTC'
"$dir/bench/objectmanager_bench" "${OBJECTS_BENCH_OBJECTS:-100000}"
"$dir/bench/loadmap_bench" "${LOADMAP_BENCH_RUNS:-9}"
