#!/usr/bin/env bash
# Runs one fuzzer for a bounded time from a fresh corpus grown from the seed
# folders given (missing ones are skipped). A crash, leak, timeout or memory
# blow-up makes the fuzzer, and so the test, fail. The seed is fixed
# (QX_FUZZ_SEED may change it) so that a failure here is met again by anyone
# who runs the test; finding new faults is what scripts/fuzz.sh's long runs are for.
set -euo pipefail
fuzzer=$1 corpus=$2 seconds=$3
shift 3
rm -rf "$corpus"
mkdir -p "$corpus"
seeds=()
for d in "$@"; do
  [ -d "$d" ] && seeds+=("$d")
done
cd "$(dirname "$corpus")"
exec "$fuzzer" -seed="${QX_FUZZ_SEED:-20261216}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
  -print_final_stats=1 "$corpus" "${seeds[@]}"
