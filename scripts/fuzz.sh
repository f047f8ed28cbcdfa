#!/usr/bin/env bash
# scripts/fuzz.sh HARNESS [SECONDS]: a long run of one fuzz harness (default
# 600 s). The corpus stays in build-fuzz/corpus/HARNESS between runs; seeds come
# from the sample data (qx-sample-data --corpus) and tests/data/fuzz/HARNESS.
# Crashes land in build-fuzz/crashes/HARNESS and are minimised there
# (minimised-*); put a minimised input under tests/data/fuzz/HARNESS/ to keep
# it as a regression case.
# scripts/fuzz.sh --build-only: configures and builds the fuzzing tree only.
# scripts/fuzz.sh --list: the harness names.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QX_BUILD_JOBS:-$(nproc)}

build_fuzz() {
  cmake -S . -B build-fuzz -G Ninja -DQX_FUZZ=ON -DQX_TESTS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQX_FUZZ_PROCESSORS=$(( $(nproc) / 2 )) >/dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzzers
}

case "${1:-}" in
  "" | -h | --help)
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 2 ;;
  --build-only)
    build_fuzz
    exit 0 ;;
  --list)
    sed -n 's/^qx_fuzzer(\([a-z_]*\).*/\1/p' fuzz/CMakeLists.txt
    exit 0 ;;
esac

harness=$1
seconds=${2:-600}
if ! grep -q "^qx_fuzzer($harness " fuzz/CMakeLists.txt; then
  echo "fuzz.sh: no harness '$harness' (scripts/fuzz.sh --list)" >&2
  exit 2
fi
bash scripts/deps.sh
build_fuzz
# The seeds need the sample-data builder of the ordinary tree.
if [ ! -d build-fuzz/seeds ]; then
  if [ ! -f build-test/build.ninja ]; then
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON -DQX_WERROR=ON -DQX_TESTS=ON \
      -DQX_BENCH=OFF >/dev/null
  fi
  cmake --build build-test -j "$jobs" --target qx-sample-data
  build-test/tools/qx-sample-data --corpus build-fuzz/seeds >/dev/null
fi

corpus=build-fuzz/corpus/$harness
crashes=build-fuzz/crashes/$harness
mkdir -p "$corpus" "$crashes"
seeds=()
for d in build-fuzz/seeds/$harness tests/data/fuzz/$harness; do
  [ -d "$d" ] && seeds+=("$d")
done
fuzzer=build-fuzz/fuzz/fuzz_$harness
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
  -artifact_prefix="$crashes/" "$corpus" "${seeds[@]}" || status=$?
for crash in "$crashes"/crash-* "$crashes"/leak-* "$crashes"/timeout-* "$crashes"/oom-*; do
  [ -f "$crash" ] || continue
  echo "fuzz.sh: minimising $crash"
  "$fuzzer" -minimize_crash=1 -runs=20000 -timeout=10 -exact_artifact_path="$crashes/minimised-$(basename "$crash")" \
    "$crash" >/dev/null 2>&1 || true
done
exit $status
