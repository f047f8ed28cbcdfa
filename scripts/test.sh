#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test.
# Each stage prints its wall and CPU time, so a slow CI run shows where it went.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

stage() {
  local name=$1 TIMEFORMAT
  shift
  TIMEFORMAT="stage '$name': %0R s wall, %0U s user, %0S s system"
  time "$@"
}

tsan() {
  # ThreadSanitizer over the graphics tests (the device's raster threads), in a
  # tree of its own that builds only what they need.
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQX_TSAN=ON -DQX_WERROR=ON -DQX_TESTS=ON -DQX_BENCH=OFF
  cmake --build build-tsan -j "$jobs" --target platform_gfx_tests
  (cd build-tsan && ctest --output-on-failure -j "$jobs" --timeout 300 -L platform)
}

# One clang tree for the tests and the fuzzers: the libraries are built once,
# with ASan/UBSan and the fuzzers' coverage hooks, and linked by both. Each
# fuzzer then runs for a bounded time among the tests (label "fuzz"), at most
# two at a time, from the seeds the sample-data builder writes first.
stage "test tree build" bash -c "cmake -S . -B build-test -G Ninja -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON -DQX_FUZZ=ON -DQX_WERROR=ON \
  -DQX_TESTS=ON -DQX_BENCH=OFF -DQX_FUZZ_PROCESSORS=$(( jobs > 1 ? jobs / 2 : 1 )) && cmake --build build-test -j $jobs"
stage "tsan" tsan
# The tests last and untimed, so that ctest's summary closes the output (it
# prints the stage's wall time itself).
cd build-test
# The real-window tests each take a "screen" slot: one per two cores, so that
# on two cores one runs at a time beside the other tests.
screens=$(( jobs > 1 ? jobs / 2 : 1 ))
printf '{"version":{"major":1,"minor":0},"local":[{"screen":[{"id":"0","slots":%d}]}]}\n' "$screens" >resources.json
ctest --output-on-failure -j "$jobs" --timeout 300 --resource-spec-file resources.json "$@"
