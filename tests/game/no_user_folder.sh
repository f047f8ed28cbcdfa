#!/usr/bin/env bash
# A per-user folder that cannot be made (a file stands where the maker's
# folder belongs): the game still starts and plays, and writes nothing of
# the player's anywhere, least of all into its data folder.
# Usage: no_user_folder.sh PROGRAM DATA_FOLDER STEPS (with XDG_RUNTIME_DIR
# and XDG_DATA_HOME set to folders of this test's own).
set -u
program=$1
data=$2
steps=$3
rm -rf "${XDG_DATA_HOME:?}"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
echo "not a folder" > "$XDG_DATA_HOME/Zandor"
marker=$(mktemp)
trap 'rm -f "$marker"' EXIT
sleep 1
# The warning answered and a player named: a profile would be written now
# if there were anywhere to write it.
"$program" --steps "$steps" --out "$XDG_RUNTIME_DIR" || { echo "the game did not play without its folder"; exit 1; }
written=$(find "$data" "$XDG_DATA_HOME" -maxdepth 4 -type f -newer "$marker" 2>/dev/null)
[ -z "$written" ] || { echo "files were written without a per-user folder:"; echo "$written"; exit 1; }
[ "$(cat "$XDG_DATA_HOME/Zandor")" = "not a folder" ] || { echo "the file in the folder's place was changed"; exit 1; }
echo "no per-user folder: the game ran and wrote nothing"
