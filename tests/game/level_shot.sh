#!/usr/bin/env bash
# One sample level played headless for a number of frames, its last frame
# saved and looked at: not black, and each of the level's known objects drawn
# at its place. The picture is named relative to the folder the program is
# started in, as a person running it by hand names it.
# Usage: level_shot.sh PROGRAM CHECKER FOLDER LEVEL FRAMES [X,Y,RRGGBB ...]
set -eu
program=$1 checker=$2 folder=$3 level=$4 frames=$5
shift 5
mkdir -p "$folder"
cd "$folder"
rm -f "$level.bmp"
"$program" --level "$level" --frames "$frames" --shot "$level.bmp"
"$checker" "$level.bmp" "$@"
