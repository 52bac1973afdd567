#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The screensaver mode in a real X server: -window-id draws into a window another program made
# (as a screensaver's settings preview does) and follows its resizes, each starting a new figure
# about the new middle; -root draws into the window $XSCREENSAVER_WINDOW names, else the root
# window; no window of the program's own comes up; each ending signal and the window's
# destruction end it at once with status 0; a window that does not exist, an id that is none and
# no display at all end it with one line, status 2. Then a rosette in its colours on screens of
# 15, 16, 24 and 30 bits, and on the server -display names rather than DISPLAY's.
set -uo pipefail
program=${1:?usage: $0 path/to/prismora}
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
/usr/bin/python3 -c 'import Xlib' 2>/dev/null ||
  fail "python3-xlib is not installed; scripts/install-deps.sh installs it"
start_x 1024x768
# Job control: background jobs keep the default SIGINT instead of starting with it ignored.
set -m
background=00ff00

# Makes a window of $1 x $2 in the test's background colour, owned by a helper process; sets
# host (its id) and host_pid. The window goes when the helper is killed.
make_host() {
  coproc HOST { /usr/bin/python3 "$(dirname "$0")/hostwindow.py" "$1" "$2" "$background"; }
  host_pid=$!
  STARTED_PIDS+=("$host_pid")
  read -r -t 10 host <&"${HOST[0]}" || fail "the helper made no window"
}

# Starts the program with the arguments given, its output in $WORK_DIR/prismora.log.
start_hosted() {
  "$program" "$@" >"$WORK_DIR/prismora.log" 2>&1 &
  program_pid=$!
  STARTED_PIDS+=("$program_pid")
}

# Whether window $1 shows a rosette over the whole of its $2 x $3: that size, many colours, and
# not one pixel of the background it had before the program drew.
shows_rosette_in() {
  local grab=$WORK_DIR/grab.png
  import -window "$1" "$grab" 2>/dev/null || return 1
  [ "$(identify -format '%wx%h' "$grab")" = "$2x$3" ] &&
    [ "$(convert "$grab" -format '%k' info:)" -ge 20 ] &&
    [ "$(convert "$grab" -fill black +opaque "#$background" -format '%[fx:maxima]' info:)" = 0 ]
}

# Whether the process ends with status 0 within two seconds after the command that follows: at
# once for a user, and with room for a machine busy with other work (left to itself, a program
# that missed the signal or the window's end would run on for good).
ends_at_once() {
  local pid=$1 start
  shift
  start=$(date +%s%N)
  "$@"
  while kill -0 "$pid" 2>/dev/null; do
    (($(date +%s%N) - start > 2000000000)) && return 1
    sleep 0.02
  done
  wait "$pid"
}

top_windows() { xwininfo -root -children | grep -c '^ *0x'; }

fail_with_log() {
  sed 's/^/  program: /' "$WORK_DIR/prismora.log"
  fail "$@"
}

# A preview: the window's own size, then larger and smaller again.
make_host 240 180
before=$(top_windows)
start_hosted -window-id "$host"
wait_for 100 shows_rosette_in "$host" 240 180 || fail_with_log "-window-id: no rosette in 240x180"
[ "$(top_windows)" = "$before" ] || fail "-window-id: the program made a window of its own"
for size in 400x300 160x120 420x320; do
  xdotool windowsize "$host" "${size%x*}" "${size#*x}"
  wait_for 100 shows_rosette_in "$host" "${size%x*}" "${size#*x}" ||
    fail_with_log "-window-id: the picture did not follow the resize to $size"
done
echo "ok: -window-id draws into the window and follows its resizes; no window of its own"

# The window destroyed (its owner ends) ends the program.
ends_at_once "$program_pid" kill "$host_pid" ||
  fail_with_log "the window destroyed: the program did not end at once with status 0"
wait "$host_pid" 2>/dev/null
echo "ok: the window destroyed ends the program with status 0"

# -root with the screensaver's window named, in decimal as well as hex; each ending signal.
for signal in TERM INT HUP; do
  make_host 200 150
  id=$host
  [ "$signal" = INT ] && id=$((host))
  XSCREENSAVER_WINDOW=$id start_hosted --root
  wait_for 100 shows_rosette_in "$host" 200 150 ||
    fail_with_log "-root, XSCREENSAVER_WINDOW=$id: no rosette in the window"
  ends_at_once "$program_pid" kill -s "$signal" "$program_pid" ||
    fail_with_log "SIG$signal did not end the program at once with status 0"
  kill "$host_pid"
  wait "$host_pid" 2>/dev/null
  echo "ok: -root draws into XSCREENSAVER_WINDOW=$id; SIG$signal ends it with status 0"
done

# -root with no window named: the root window itself.
wait_for 20 sh -c "[ \$(xwininfo -root -children | grep -c '^ *0x') -le $before ]"
start_hosted -root
wait_for 100 shows_rosette_in root 1024 768 || fail_with_log "-root: no rosette on the root window"
[ "$(top_windows)" -le "$before" ] || fail "-root: the program made a window of its own"
ends_at_once "$program_pid" kill -TERM "$program_pid" || fail_with_log "-root: SIGTERM"
echo "ok: -root alone draws on the root window"

# The start options reach the screensaver mode: a black background, and rapid restarts that
# leave the given window as it was (its place, size and state are its owner's).
make_host 300 200
geometry() { xwininfo -id "$host" | grep -E 'Absolute|Width|Height|Map State'; }
placed=$(geometry)
start_hosted -window-id "$host" --background black --rapid 003
wait_for 100 shows_rosette_in "$host" 300 200 || fail_with_log "with start options: no rosette"
sleep 1 # ten restarts
import -window "$host" "$WORK_DIR/options.png" 2>/dev/null
# The background shows between the figure's parts: far more black than white (a figure may
# have white lines, and the default background is all white).
share() { convert "$WORK_DIR/options.png" -fill black +opaque "$1" -format '%[fx:mean]' info:; }
black=$(convert "$WORK_DIR/options.png" -fill white +opaque black -negate -format '%[fx:mean]' info:)
awk -v black="$black" -v white="$(share white)" 'BEGIN { exit !(black > 0.05 && black > 3 * white) }' ||
  fail "--background black: $black of the window black, $(share white) white"
[ "$(geometry)" = "$placed" ] || fail "restarts changed the given window: $(geometry), was $placed"
ends_at_once "$program_pid" kill -TERM "$program_pid" || fail_with_log "with start options: SIGTERM"
kill "$host_pid"
wait "$host_pid" 2>/dev/null
echo "ok: the start options reach the screensaver mode; restarts leave the window as it was"

# A resize starts a new figure about the new middle, not where the old one was: grown from
# 400x300 to 800x600, the window shows a figure whose drawn pixels' bounding box is centred on
# (400,300), that is its own half turn about that pixel (as every batch is), and that reaches
# beyond the old size. The clear timer (30 s) starts none meanwhile.
# Whether window $1, on black, shows a figure about the middle of its $2 x $3 (grabbed into
# $WORK_DIR/figure.png).
figure_in() {
  local grab=$WORK_DIR/figure.png half=$WORK_DIR/half.png
  import -window "$1" "$grab" 2>/dev/null &&
    convert "$grab" -fuzz 10% -trim -format '%w %h %X %Y' info: | awk -v w="$2" -v h="$3" \
      '{ x = $3 + $1 / 2 - w / 2; y = $4 + $2 / 2 - h / 2; near = x * x <= 4 && y * y <= 4 }
      END { exit !near }' &&
    convert "$grab" -crop "$(($2 - 1))x$(($3 - 1))+1+1" +repage "$half" &&
    [ "$(convert "$half" -rotate 180 - | compare -metric AE "$half" - null: 2>&1)" = 0 ]
}
drawn_box() { convert "$WORK_DIR/figure.png" -fuzz 10% -trim -format '%wx%h%X%Y' info:; }
make_host 400 300
start_hosted -window-id "$host" --background black --speed 01
wait_for 100 figure_in "$host" 400 300 ||
  fail_with_log "400x300: no figure about (200,150), drawn: $(drawn_box)"
xdotool windowsize "$host" 800 600
sleep 1 # two batches
wait_for 30 figure_in "$host" 800 600 ||
  fail_with_log "resized to 800x600: no figure about (400,300), drawn: $(drawn_box)"
[ "$(convert "$WORK_DIR/figure.png" -fill black -draw 'rectangle 0,0 399,299' \
  -format '%[fx:maxima]' info:)" != 0 ] || fail "resized to 800x600: nothing drawn beyond 400x300"
ends_at_once "$program_pid" kill -TERM "$program_pid" || fail_with_log "resized: SIGTERM"
kill "$host_pid"
wait "$host_pid" 2>/dev/null
echo "ok: a resize starts a new figure about the new middle"

# Nothing drawn where nothing is seen: while its window is wholly covered by another window, or
# unmapped, the program takes next to no processor time (at most 5% of two seconds); seen
# again, the rosette grows on.
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; } # user + system
busy_ticks() { # over two seconds
  local before
  before=$(cpu_ticks "$1")
  sleep 2
  echo $(($(cpu_ticks "$1") - before))
}
grows() { # the window's picture differs from seen.png (compare's status 1)
  import -window "$host" "$WORK_DIR/now.png" 2>/dev/null || return 1
  compare -metric AE "$WORK_DIR/seen.png" "$WORK_DIR/now.png" null: 2>/dev/null
  [ $? = 1 ]
}
make_host 320 240
start_hosted -window-id "$host"
wait_for 100 shows_rosette_in "$host" 320 240 || fail_with_log "unseen: no rosette at first"
mkfifo "$WORK_DIR/cover.in"
for hiding in covered unmapped; do
  if [ "$hiding" = covered ]; then
    # A window of the same place and size, mapped on top; it stays while its input is open.
    /usr/bin/python3 "$(dirname "$0")/hostwindow.py" 320 240 0000ff <"$WORK_DIR/cover.in" >"$WORK_DIR/cover.id" &
    cover_pid=$!
    STARTED_PIDS+=("$cover_pid")
    exec {cover_input}>"$WORK_DIR/cover.in"
    wait_for 100 test -s "$WORK_DIR/cover.id" || fail "the covering window did not come up"
  else
    xdotool windowunmap "$host"
  fi
  sleep 0.5
  ticks=$(busy_ticks "$program_pid")
  [ "$ticks" -le $((2 * $(getconf CLK_TCK) / 20)) ] ||
    fail_with_log "$hiding: the program took $ticks clock ticks of processor time in two seconds"
  if [ "$hiding" = covered ]; then
    kill "$cover_pid"
    wait "$cover_pid" 2>/dev/null
    exec {cover_input}>&-
  else
    xdotool windowmap "$host"
  fi
  wait_for 100 shows_rosette_in "$host" 320 240 || fail_with_log "$hiding: no rosette once seen again"
  cp "$WORK_DIR/grab.png" "$WORK_DIR/seen.png"
  wait_for 50 grows || fail_with_log "$hiding: the rosette did not grow on once seen again"
  echo "ok: $hiding, the program idles ($ticks clock ticks in 2 s); seen again, the rosette grows"
done
ends_at_once "$program_pid" kill -TERM "$program_pid" || fail_with_log "unseen: SIGTERM"
kill "$host_pid"
wait "$host_pid" 2>/dev/null

# Errors: status 2, nothing drawn, one line on stderr; a malformed option also the usage hint.
# arguments | environment | stderr's first line holds (grep -E) | lines
cases=(
  "-window-id 0x1fffff0||^prismora: there is no window 0x1fffff0 on the X11 display$|1"
  "--window-id 12abc||^prismora: '12abc' is not a window id|2"
  "-window-id 0||'0' is not a window id|2"
  "-window-id -5||'-5' is not a window id|2"
  "-window-id 0x1ffffffff||'0x1ffffffff' is not a window id|2"
  "-root|XSCREENSAVER_WINDOW=nonsense|^prismora: XSCREENSAVER_WINDOW='nonsense' is not a window id$|1"
  "-root|DISPLAY=|^prismora: no X11 display to draw on \(DISPLAY is not set\)$|1"
  "-window-id 0x400000|DISPLAY=:3999|^prismora: cannot connect to the X11 display ':3999'$|1"
)
for case in "${cases[@]}"; do
  IFS='|' read -r args environment pattern lines <<<"$case"
  # shellcheck disable=SC2086 # the arguments are split on purpose
  env -u WAYLAND_DISPLAY $environment timeout 10 "$program" $args >"$WORK_DIR/out" 2>"$WORK_DIR/err"
  status=$?
  [ "$status" = 2 ] || fail "prismora $args ($environment): status $status, not 2"
  if ! { [ "$(wc -l <"$WORK_DIR/err")" = "$lines" ] &&
    head -n 1 "$WORK_DIR/err" | grep -qE -- "$pattern"; }; then
    fail "prismora $args ($environment): not $lines line(s) starting /$pattern/: $(cat "$WORK_DIR/err")"
  fi
  [ -s "$WORK_DIR/out" ] && fail "prismora $args: printed on stdout: $(cat "$WORK_DIR/out")"
done
echo "ok: missing windows, ids that are none and no display end with status 2 and one clear line"

# Every true colour depth the window mode draws on: 15 and 16 bits (5-5-5, 5-6-5), 24 and 30
# (10 bits a channel). The picture is converted into the window's pixels: a rosette shows, and
# the background, which still covers most of the screen then at speed 05, is navy as near as
# the depth can say it (a channel of 5 bits is within 8 of it), not its channels turned round.
navy_nearly() { # the screen's commonest colour as "R G B" (0..255)
  awk '{ exit !($1 <= 8 && $2 <= 8 && $3 >= 120 && $3 <= 136) }' <<<"$1"
}
commonest_colour() {
  import -window root -depth 8 "$WORK_DIR/depth.png" 2>/dev/null &&
    convert "$WORK_DIR/depth.png" -format %c histogram:info:- | sort -rn | head -n 1 |
    sed -E 's/^[^(]*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/'
}
for depth in 15 16 24 30; do
  stop_started
  start_x "640x480x$depth"
  start_hosted -root --background navy --speed 05
  wait_for 100 shows_rosette || fail_with_log "depth $depth: no rosette on the root window"
  colour=$(commonest_colour)
  navy_nearly "$colour" || fail "depth $depth: the commonest colour is ($colour), not navy"
  ends_at_once "$program_pid" kill -TERM "$program_pid" || fail_with_log "depth $depth: SIGTERM"
  echo "ok: depth $depth: a rosette on a navy background"
done

# The ways a frame takes to the window: the picture drawn in the memory the server reads, with
# frames at the display's pace (its presentation extension) or, on a server without that, on the
# beat's own; the pixels sent, on a server without shared memory; and frames capped at 4 a
# second. Each keeps the window up to date as the figure grows: a rosette shows, and a grab a
# second and a half later differs from it.
for case in "|" "-extension Present|" "-extension MIT-SHM|" "|--frame-rate 4"; do
  IFS='|' read -r server options <<<"$case"
  stop_started
  # shellcheck disable=SC2086 # the server's and the program's options, as words
  start_x_server 640x480 $server
  # shellcheck disable=SC2086
  start_hosted -root --speed 05 $options
  wait_for 100 shows_rosette_in root 640 480 || fail_with_log "${server:-$options}: no rosette"
  cp "$WORK_DIR/grab.png" "$WORK_DIR/earlier.png"
  sleep 1.5
  import -window root "$WORK_DIR/later.png" 2>/dev/null
  [ "$(compare -metric AE "$WORK_DIR/earlier.png" "$WORK_DIR/later.png" null: 2>&1)" != 0 ] ||
    fail_with_log "${server:-$options}: the window stopped following the picture"
  echo "ok: ${server:-default server}${options:+, $options}: the window follows the growing picture"
done

# -display names the X server drawn on, whatever DISPLAY says (unset, or another server): a
# rosette comes up on the root window of the one named, and the other's screen stays as it was.
stop_started
start_x 640x480
first=$DISPLAY
start_x 640x480
second=$DISPLAY
# display named | environment | the other display
for case in "$first|-u DISPLAY|$second" "$second|DISPLAY=$first|$first"; do
  IFS='|' read -r named environment other <<<"$case"
  DISPLAY=$other import -window root "$WORK_DIR/other.png"
  # shellcheck disable=SC2086 # the environment is split on purpose
  env $environment "$program" -display "$named" -root >"$WORK_DIR/prismora.log" 2>&1 &
  program_pid=$!
  STARTED_PIDS+=("$program_pid")
  DISPLAY=$named wait_for 100 shows_rosette ||
    fail_with_log "-display $named ($environment): no rosette on $named"
  changed=$(DISPLAY=$other import -window root png:- | compare -metric AE - "$WORK_DIR/other.png" null: 2>&1)
  [ "$changed" = 0 ] || fail "-display $named ($environment): $changed pixels changed on $other"
  ends_at_once "$program_pid" kill -TERM "$program_pid" || fail_with_log "-display $named: SIGTERM"
  echo "ok: -display $named ($environment) draws there and leaves $other alone"
done
