#!/usr/bin/env bash
# A second copy started while the game runs: it brings the first to the front,
# leaves the first copy's log alone, and fails loudly when it was asked for
# frames it cannot draw.
# Usage: second_copy.sh PROGRAM (with XDG_RUNTIME_DIR and XDG_DATA_HOME set to
# folders of this test's own).
set -u
program=$1
log="$XDG_DATA_HOME/Zandor/Vesk Brimmel QZ/Vesk_Brimmel.log"
rm -rf "$XDG_RUNTIME_DIR"/* "$XDG_DATA_HOME"
"$program" --frames 1000000 >/dev/null 2>&1 &
first=$!
trap 'kill -9 $first 2>/dev/null; wait $first 2>/dev/null' EXIT
# The first copy answers once its socket is there and its log has begun.
for _ in $(seq 600); do
  [ -S "$XDG_RUNTIME_DIR/VESK_WNDCLASS-0.sock" ] && [ -s "$log" ] && break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/VESK_WNDCLASS-0.sock" ] || { echo "the first copy never claimed the runtime folder"; exit 1; }
before=$(wc -c < "$log")
errors=$("$program" --frames 5 --shot "$XDG_DATA_HOME/never.bmp" 2>&1 >/dev/null)
status=$?
after=$(wc -c < "$log")
[ "$status" -ne 0 ] || { echo "a second copy asked for frames exited 0"; exit 1; }
case "$errors" in
  *"another copy is running"*) ;;
  *) echo "the second copy did not say why it stopped: $errors"; exit 1 ;;
esac
[ ! -e "$XDG_DATA_HOME/never.bmp" ] || { echo "the second copy drew a picture"; exit 1; }
[ "$after" -ge "$before" ] || { echo "the second copy emptied the first copy's log ($before -> $after bytes)"; exit 1; }
"$program" >/dev/null 2>&1 || { echo "a plain second copy did not exit 0"; exit 1; }
echo "second copy: refused with status $status, log kept ($before -> $after bytes)"
