#!/usr/bin/env bash
# One sample window opened headless on its own for a number of frames, its
# last frame saved and looked at: not black, and each given place drawn in
# about the given colour.
# Usage: window_shot.sh PROGRAM CHECKER FOLDER WINDOW FRAMES [X,Y,RRGGBB ...]
set -eu
program=$1 checker=$2 folder=$3 window=$4 frames=$5
shift 5
mkdir -p "$folder"
cd "$folder"
rm -f "$window.bmp"
"$program" --gui "$window" --frames "$frames" --shot "$window.bmp"
"$checker" "$window.bmp" "$@"
