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

fuzz_runs() {
  # Each harness runs for a bounded time from the sample data's seeds, two at a time.
  rm -rf build-fuzz/seeds
  build-test/tools/qx-sample-data --corpus build-fuzz/seeds >/dev/null
  (cd build-fuzz && ctest --output-on-failure -j "$jobs" -L fuzz)
}

tsan() {
  # ThreadSanitizer over the graphics tests (the device's raster threads), in a
  # tree of its own that builds only what they need.
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQX_TSAN=ON -DQX_WERROR=ON -DQX_TESTS=ON -DQX_BENCH=OFF
  cmake --build build-tsan -j "$jobs" --target platform_gfx_tests
  (cd build-tsan && ctest --output-on-failure -j "$jobs" --timeout 300 -L platform)
}

# The fuzzing tree (clang, libFuzzer): the harnesses and the libraries they link.
stage "fuzz tree build" bash scripts/fuzz.sh --build-only
stage "test tree build" bash -c "cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON \
  -DQX_WERROR=ON -DQX_TESTS=ON -DQX_BENCH=OFF && cmake --build build-test -j $jobs"
stage "fuzz runs" fuzz_runs
stage "tsan" tsan
# The tests last and untimed, so that ctest's summary closes the output (it
# prints the stage's wall time itself).
cd build-test
ctest --output-on-failure -j "$jobs" --timeout 300 "$@"
