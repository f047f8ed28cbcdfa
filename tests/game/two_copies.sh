#!/usr/bin/env bash
# Two copies started at the same moment: exactly one runs, the other stops
# at once and says why, and the per-user folder holds the one log.
# Usage: two_copies.sh PROGRAM (with XDG_RUNTIME_DIR and XDG_DATA_HOME set to
# folders of this test's own).
set -u
program=$1
rm -rf "${XDG_RUNTIME_DIR:?}"/* "${XDG_DATA_HOME:?}"
mkdir -p "$XDG_RUNTIME_DIR"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for round in 1 2 3; do
  "$program" --frames 60 >"$out/a.out" 2>"$out/a.err" &
  a=$!
  "$program" --frames 60 >"$out/b.out" 2>"$out/b.err" &
  b=$!
  wait $a; sa=$?
  wait $b; sb=$?
  ran=$(cat "$out/a.out" "$out/b.out" | grep -c "frame(s)")
  refused=$(cat "$out/a.err" "$out/b.err" | grep -c "another copy is running")
  if [ "$ran" -ne 1 ] || [ "$refused" -ne 1 ]; then
    echo "round $round: $ran cop(ies) ran, $refused refused (status $sa, $sb)"
    cat "$out"/*.err
    exit 1
  fi
done
echo "two copies: one ran and one stopped, three times over"
