#!/usr/bin/env bash
# Set-up and entry point: installs the Debian packages Rook needs, configures and builds,
# then runs the demo or the tests.
#   ./rook.sh demo                 build (release) and run the demo
#   ./rook.sh test [--sanitize|--tsan] [ctest args...]
#   ./rook.sh build [--sanitize|--tsan]
#   ./rook.sh rook ARGS...         build (release) and run the rook command
#   ./rook.sh fuzz TARGET [ARGS]   build the fuzz targets with clang and libFuzzer, run one
#                                  (fuzz/*_fuzz.cpp; ARGS go to libFuzzer, e.g. -max_total_time=60)
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)

packages=(
  cmake ninja-build g++ pkg-config
  zlib1g-dev libzip-dev libssl-dev libcurl4-openssl-dev libasio-dev
  nlohmann-json3-dev libpugixml-dev libstb-dev libfmt-dev libcli11-dev libglm-dev
  libcpp-httplib-dev liblua5.4-dev lua-cjson-dev libprotobuf-dev libprotoc-dev protobuf-compiler libsqlite3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev nginx-light vorbis-tools
  fonts-dejavu-core fonts-droid-fallback chromium
)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "rook.sh: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

jobs=$(nproc 2>/dev/null || echo 2)

# build MODE: release | debug | asan | tsan; prints the build folder
build() {
  local mode=$1 dir="$top/build/$1" type=RelWithDebInfo san="" werror=ON tests=ON
  case $mode in
    release) tests=OFF ;;
    debug) type=Debug ;;
    asan) type=Debug; san=address ;;
    tsan) type=RelWithDebInfo; san=thread ;;
  esac
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=$type -DROOK_SANITIZE=$san \
    -DROOK_WERROR=$werror -DROOK_TESTS=$tests >/dev/null
  cmake --build "$dir" -j "$jobs" >&2
  echo "$dir"
}

cmd=${1:-help}
shift || true
case $cmd in
  demo)
    install_packages
    dir=$(build release)
    # The work folder stays: a second run takes the no-update road. Remove it to start over.
    "$dir/rook" demo --work "$top/build/demo" "$@"
    ;;
  test)
    mode=debug
    case ${1:-} in
      --sanitize) mode=asan; shift ;;
      --tsan) mode=tsan; shift ;;
    esac
    install_packages
    dir=$(build $mode)
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 120 "$@"
    ;;
  build)
    mode=release
    case ${1:-} in
      --sanitize) mode=asan ;;
      --tsan) mode=tsan ;;
      --debug) mode=debug ;;
    esac
    install_packages
    build $mode
    ;;
  rook)
    install_packages
    dir=$(build release)
    exec "$dir/rook" "$@"
    ;;
  fuzz)
    target=${1:?"usage: ./rook.sh fuzz TARGET [libFuzzer args], TARGET one of fuzz/*_fuzz.cpp"}
    shift
    packages+=(clang)
    install_packages
    dir=$top/build/fuzz
    # Address and undefined-behaviour sanitizers. Without the "function" check: clang 14 cannot
    # emit its prologue data for the split functions of coroutines ("Cannot represent a
    # difference across sections"); it checks only calls through mistyped function pointers.
    CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DROOK_TESTS=OFF \
      -DROOK_BENCH=OFF -DROOK_WERROR=OFF -DROOK_FUZZ=ON \
      -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
    cmake --build "$dir" -j "$jobs" --target "$target" >&2
    corpus=$dir/corpus/$target
    mkdir -p "$corpus"
    # New inputs go to the build folder's corpus, and what fails to build/fuzz/; the seeds stay
    # as they are (add a failing input there once it is fixed, so the tests replay it).
    # A memory cap makes a decompression bomb or an unbounded buffer a finding, not a slow
    # machine; arguments given after the target override it.
    exec "$dir/fuzz/$target" -artifact_prefix="$dir/" -rss_limit_mb=1024 -malloc_limit_mb=512 \
      "$corpus" "$top/fuzz/corpus/$target" "$@"
    ;;
  *)
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
    [ "$cmd" = help ] || exit 2
    ;;
esac
