#!/usr/bin/env bash
# The same headless command twice draws the same picture: a run of a given
# number of frames steps a fixed clock from fixed seeds.
# Usage: repeatable_frames.sh PROGRAM FOLDER [program arguments...]
set -eu
program=$1 folder=$2
shift 2
mkdir -p "$folder"
rm -f "$folder"/first.bmp "$folder"/second.bmp
"$program" "$@" --shot "$folder/first.bmp"
"$program" "$@" --shot "$folder/second.bmp"
if ! cmp -s "$folder/first.bmp" "$folder/second.bmp"; then
  echo "two runs of '$*' drew different pictures ($(cmp -l "$folder/first.bmp" "$folder/second.bmp" | wc -l) bytes differ)"
  exit 1
fi
echo "two runs of '$*' drew the same picture"
