#!/usr/bin/env bash
# Installs what is missing, builds the optimised program (and the benchmarks) and runs it.
# Arguments go to the program, e.g. `bash scripts/run.sh --frames 300`.
# QX_JOBS=N builds with N jobs instead of one per core.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_TESTS=OFF -DQX_BENCH=ON
# Every core by default; QX_JOBS=N builds with N.
cmake --build build -j "${QX_JOBS:-$(nproc)}"
cd build
exec ./vesk-brimmel "$@"
