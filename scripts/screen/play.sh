#!/usr/bin/env bash
# Plays a step file (the screen tool's language, see game/input_script.h) on the
# program in a real X window: a virtual screen (Xvfb), a small window manager
# (openbox, unless --no-wm) and xdotool. Unlike the screen tool, it honours the
# conditions written in the steps' comments, so a loaded machine only makes it
# slower:
#   wait S  #until log TEXT | pixel X Y RRGGBB [TOL] | file PATTERN | files N PATTERN
#   #check log TEXT | pixel X Y RRGGBB [TOL] | file PATTERN | files N PATTERN
# ("files N PATTERN": exactly N files of the per-user folder match.)
# A condition not met within the limit, or a check that does not hold, fails
# the run (status 1, the step's line on standard error). Once the program has
# ended, only plain waits (passed at once) and the waits and checks of the log
# and the files (looked at as they stand) may be left: any other step fails.
#
#   play.sh [--size WxH] [--no-wm] [--windowed] [--out DIR] [--user DIR] [--limit S]
#           --steps FILE -- PROGRAM [ARGS...]
#
# --user is the per-user folder the program writes (its log and files); the
# program runs with XDG_DATA_HOME set so that the folder lies under DIR.
# The steps' points are those of the game full screen on a 1920 x 1080 screen
# (the 1024 x 768 virtual screen scaled by 1.40625 from x = 240). --windowed
# starts the game in its window instead (settings.cfg written beforehand).
# Whenever the game is in its window, every point moves onto the window's
# client area, wherever the window manager put it.
set -u
size=1920x1080; wm=1; out=/tmp/screen-play; steps=; user=; limit=600; windowed=0
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2;;
    --no-wm) wm=0; shift;;
    --windowed) windowed=1; shift;;
    --out) out=$2; shift 2;;
    --user) user=$2; shift 2;;
    --steps) steps=$2; shift 2;;
    --limit) limit=$2; shift 2;;
    --) shift; break;;
    *) break;;
  esac
done
[ $# -gt 0 ] && [ -n "$steps" ] || { sed -n '2,17p' "$0"; exit 2; }
for tool in Xvfb xdotool xwininfo import; do
  command -v $tool >/dev/null || { echo "play.sh: $tool is missing (scripts/deps.sh installs it)" >&2; exit 2; }
done
[ $wm = 0 ] || command -v openbox >/dev/null || { echo "play.sh: openbox is missing" >&2; exit 2; }

# The pixel reader built beside the program (tools/pixel) reads the one pixel a
# condition asks for; without it, ImageMagick grabs the whole screen each time.
reader=${QX_PIXEL:-$(dirname "$1")/qx-pixel}

mkdir -p "$out"
[ -n "$user" ] || user="$out/xdg"
mkdir -p "$user"
folder="$user/Zandor/Vesk Brimmel QZ"
log="$folder/Vesk_Brimmel.log"
[ $windowed = 0 ] || bash "$(dirname "$0")/windowed_settings.sh" "$folder"

# A free display, chosen by Xvfb itself (-displayfd), which takes its lock
# before it says the number: runs started together cannot take the same one
# (a socket that appears is another run's as often as ours).
d=
start_x() {
  local f
  f=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$f" >/dev/null 2>&1 & xpid=$!
  for _ in $(seq 100); do
    d=$(head -n1 "$f" 2>/dev/null)
    [ -n "$d" ] && [ -e "/tmp/.X11-unix/X$d" ] && { rm -f "$f"; return 0; }
    kill -0 $xpid 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$f"
  echo "play.sh: no display could be started" >&2; exit 1
}
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  sleep 0.5
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  kill "$xpid" 2>/dev/null
}
trap cleanup EXIT
start_x
export DISPLAY=":$d"
if [ $wm = 1 ]; then openbox >/dev/null 2>&1 & pids+=($!); sleep 0.5; fi
# A runtime folder of its own: another copy of the game on this machine is not
# taken for this one's running copy.
runtime="$out/runtime"; mkdir -p "$runtime"; chmod 700 "$runtime"
# A sanitizer build: the display's own libraries' leaks are not the game's.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp"
# Its leak check runs at exit, after the display's libraries have unloaded the
# GL driver: the library built beside such a program keeps them all loaded.
preload=${LD_PRELOAD:-}
keep="$(dirname "$1")/libqx-keep-loaded.so"
[ -f "$keep" ] && preload="$keep${preload:+:$preload}"
LD_PRELOAD="$preload" XDG_DATA_HOME="$user" XDG_RUNTIME_DIR="$runtime" SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
  "$@" >"$out/program.log" 2>&1 & ppid=$!
pids=("$ppid" "${pids[@]}")

# The point of the steps' full screen where it shows now: unchanged while the
# game fills the screen; in a window, the virtual point on the window's client
# area at its scale. Asked at every point: the game moves its window to the
# middle once its mode is set, and its options switch the mode mid-run.
winid=
at() {  # X Y -> sets px py
  px=$1; py=$2
  local sync=
  [ $windowed = 1 ] && sync=--sync
  [ -n "$winid" ] || winid=$(xdotool search $sync --onlyvisible --name 'Vesk Brimmel' 2>/dev/null | head -n1)
  [ -n "$winid" ] || return 0
  if [ -x "$reader" ]; then
    # One process maps the point and reads its colour (pxcolour), where the
    # tools below take three for the mapping alone.
    set -- $("$reader" --window "$winid" "$px" "$py" 2>/dev/null)
    [ $# -eq 3 ] || { winid=; return 0; }
    px=$1; py=$2; pxcolour=$3
    return 0
  fi
  # xwininfo's absolute corner is the client area's (xdotool's counts the
  # window manager's title bar twice).
  set -- $(xwininfo -id "$winid" 2>/dev/null | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{if (w) print x, y, w, h}')
  [ $# -eq 4 ] || { winid=; return 0; }
  [ "${3}x${4}" = "$size" ] && return 0
  # (x - 240) / 1.40625 is the virtual point, shown centred at the client's scale.
  set -- $(awk -v x="$px" -v y="$py" -v ox="$1" -v oy="$2" -v w="$3" -v h="$4" 'BEGIN {
    s = w / 1024 < h / 768 ? w / 1024 : h / 768
    printf "%d %d", ox + (w - 1024 * s) / 2 + (x - 240) / 1.40625 * s + 0.5, oy + (h - 768 * s) / 2 + y / 1.40625 * s + 0.5 }')
  px=$1; py=$2
}

holds() {  # a condition's words
  case "$1" in
    log) shift; [ -f "$log" ] && iconv -f UTF-16 -t UTF-8 "$log" 2>/dev/null | tail -n +"$from" | grep -qF -- "$*";;
    file) shift; compgen -G "$folder/$*" >/dev/null;;
    files) local want=$2; shift 2; [ "$(compgen -G "$folder/$*" | wc -l)" -eq "$want" ];;
    pixel)
      local have want=$4 tol=${5:-0}
      pxcolour=
      at "$2" "$3"
      if [ -n "$pxcolour" ]; then
        have=$pxcolour
      elif [ -x "$reader" ]; then
        have=$("$reader" "$px" "$py" 2>/dev/null)
      else
        have=$(import -window root -crop "1x1+$px+$py" -depth 8 txt:- 2>/dev/null | grep -oE '#[0-9A-Fa-f]{6}' | head -n1)
        have=${have#\#}
      fi
      [ ${#have} = 6 ] || return 1
      for i in 0 2 4; do
        local a=$((16#${have:$i:2})) b=$((16#${want:$i:2}))
        [ $(( a > b ? a - b : b - a )) -le "$tol" ] || return 1
      done;;
    *) return 1;;
  esac
}

exec {pausefd}<> <(:)
failed=0
n=0
from=1
logfrom=1
while IFS= read -r raw || [ -n "$raw" ]; do
  n=$((n+1))
  body=${raw%%#*}; comment=
  [ "$body" = "$raw" ] || comment=${raw#*#}
  set -- $body
  cond=; check=
  case "$comment" in
    until\ *) cond=${comment#until };;
    check\ *) check=${comment#check };;
  esac
  if [ -n "$check" ] && [ $# -eq 0 ]; then
    from=1
    # shellcheck disable=SC2086
    if ! holds $check; then echo "play.sh: line $n: the check does not hold: $check" >&2; failed=1; break; fi
    continue
  fi
  [ $# -gt 0 ] || continue
  if ! kill -0 "$ppid" 2>/dev/null; then
    # What the ended program left can still be looked at; nothing else can be.
    case "$1 ${cond%% *}" in
      "wait ") continue;;
      "wait log"|"wait file"|"wait files") ;;
      *) echo "play.sh: line $n: the program has ended before this step: $body" >&2; failed=1; break;;
    esac
  fi
  case "$1" in
    wait)
      if [ -n "$cond" ]; then
        # A wait for a log line looks at the lines written since the last one
        # ended: a line the steps before it brought is not missed.
        from=$logfrom
        end=$((SECONDS + limit))
        # shellcheck disable=SC2086
        until holds $cond; do
          # A program that has just ended may have written what is waited for
          # (its exit's log line) between the look and this test.
          if [ $SECONDS -ge $end ] || ! kill -0 "$ppid" 2>/dev/null; then
            holds $cond && break
            echo "play.sh: line $n: waited in vain for: $cond (the screen then: $out/failed.png)" >&2
            import -window root "$out/failed.png" 2>/dev/null; failed=1; break 2
          fi
          # A timed read of a pipe nobody writes: the pause without a process.
          read -r -t 0.25 -u "$pausefd" || true
        done
        if [ "${cond%% *}" = log ]; then
          logfrom=$(( $(iconv -f UTF-16 -t UTF-8 "$log" 2>/dev/null | wc -l) + 1 ))
        fi
      else
        sleep "$2"
      fi;;
    shot) import -window root "$out/$2.png";;
    move) at "$2" "$3"; xdotool mousemove "$px" "$py";;
    click) at "$2" "$3"; xdotool mousemove "$px" "$py" click "${4:-1}";;
    down) at "$2" "$3"; xdotool mousemove "$px" "$py" mousedown 1;;
    up) at "$2" "$3"; xdotool mousemove "$px" "$py" mouseup 1;;
    key) xdotool key "$2";;
    type) shift; xdotool type -- "$*";;
    cpu) top -b -n1 -p "$ppid" | tail -n 2 >>"$out/cpu.txt";;
    *) echo "play.sh: line $n: unknown step: $body" >&2; failed=1; break;;
  esac
done <"$steps"

if kill -0 "$ppid" 2>/dev/null; then
  # Steps that end the game themselves leave nothing running.
  kill "$ppid" 2>/dev/null
fi
wait "$ppid" 2>/dev/null
# A sanitizer's report in the program's output fails the run as in any test.
if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$out/program.log"; then
  grep -E -A20 "ERROR: (Address|Leak)Sanitizer|runtime error:" "$out/program.log" | head -n 60 >&2
  failed=1
fi
[ $failed = 0 ] && echo "play.sh: the steps played through" || echo "play.sh: output in $out" >&2
exit $failed
