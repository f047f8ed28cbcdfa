#!/usr/bin/env bash
# A step file's run whose --out names, relative to where it is started, a
# folder that is not there yet, under a parent that is not there either: the
# run makes both and the step file's shot lands in the folder.
# Usage: out_folder.sh PROGRAM FOLDER
# (With XDG_DATA_HOME and XDG_RUNTIME_DIR set to folders of this test's own.)
set -u
program=$1 folder=$2
rm -rf "$folder" "$XDG_DATA_HOME"
mkdir -p "$folder" "$XDG_RUNTIME_DIR"
printf 'wait 0.2\nshot first\n' >"$folder/one.steps"
cd "$folder" || exit 1
"$program" --steps one.steps --out made/shots
status=$?
[ "$status" = 0 ] || { echo "FAILED: status $status"; exit 1; }
[ -s made/shots/first.bmp ] || { echo "FAILED: no shot in made/shots"; exit 1; }
echo "the shot is in the folder the run made"
