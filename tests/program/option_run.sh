#!/usr/bin/env bash
# Runs the program with an argument list that must not start the game, and
# looks at what a person sees: the exit status, the lines on the one stream
# that answers (the other stays empty) and an untouched per-user folder. A run
# that starts the game after all is stopped after a while, and fails.
# Usage: option_run.sh PROGRAM STATUS stdout|stderr LINES PATTERN... -- ARGS...
#   LINES: how many lines the stream holds ("any" for no count); each PATTERN
#   (grep -E) must match one of its lines.
# (With XDG_DATA_HOME and XDG_RUNTIME_DIR set to folders of this test's own.)
set -u
program=$1 want_status=$2 stream=$3 want_lines=$4
shift 4
patterns=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do patterns+=("$1"); shift; done
[ $# -gt 0 ] || { echo "option_run.sh: no -- before the program's arguments"; exit 1; }
shift
rm -rf "$XDG_DATA_HOME"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
timeout 30 "$program" "$@" >"$out" 2>"$err"
status=$?
echo "status $status; standard output:"
cat "$out"
echo "standard error:"
cat "$err"
failed=0
[ "$status" = "$want_status" ] || { echo "FAILED: status $status, not $want_status"; failed=1; }
if [ "$stream" = stdout ]; then answer=$out quiet=$err; else answer=$err quiet=$out; fi
[ ! -s "$quiet" ] || { echo "FAILED: the other stream is not empty"; failed=1; }
lines=$(wc -l <"$answer")
[ "$want_lines" = any ] || [ "$lines" = "$want_lines" ] ||
  { echo "FAILED: $lines line(s) on $stream, not $want_lines"; failed=1; }
for p in "${patterns[@]}"; do
  grep -qE -- "$p" "$answer" || { echo "FAILED: no line of $stream matches: $p"; failed=1; }
done
[ -z "$(ls -A "$XDG_DATA_HOME")" ] || { echo "FAILED: the game started and wrote its folder"; failed=1; }
[ $failed = 0 ] && echo "the arguments were answered without starting the game"
exit $failed
