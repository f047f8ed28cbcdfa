#!/usr/bin/env bash
# windowed_settings.sh FOLDER: a per-user folder whose settings start the game
# in its window. A settings file without the scrambled header is read as it
# stands.
set -euo pipefail
mkdir -p "$1"
{ printf '\xff\xfe'; printf 'WindowedScreenMode=1\r\n' | iconv -f UTF-8 -t UTF-16LE; } >"$1/settings.cfg"
