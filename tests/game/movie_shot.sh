#!/usr/bin/env bash
# A movie of the data folder played headless until it runs out, its last
# frame saved and looked at: the program must say the movie ended, and each
# given place must be drawn about the given colour.
# Usage: movie_shot.sh PROGRAM CHECKER FOLDER MOVIE FRAMES [X,Y,RRGGBB ...]
set -eu
program=$1 checker=$2 folder=$3 movie=$4 frames=$5
shift 5
mkdir -p "$folder"
cd "$folder"
rm -f "$movie.bmp"
output=$("$program" --movie "$movie" --frames "$frames" --shot "$movie.bmp")
echo "$output"
if ! grep -q "the movie ended after" <<<"$output"; then
    echo "the movie did not run out within $frames frames"
    exit 1
fi
"$checker" "$movie.bmp" "$@"
