#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The Wayland screen modes on a real compositor (sway, headless, two outputs of 1280x720):
# --list-screens prints the outputs; --wallpaper draws a rosette of its own centred on each
# output, follows an output added, resized and scaled (2x, and 1.5x where the compositor offers
# fractional scales), drawn at the output's pixels, not stretched; it keeps to the --screen or to
# the output a lock screen names (SWAYLOCK_PLUGIN_OUTPUT_NAME, over a WAYLAND_SOCKET connection);
# a full-screen window over it (placed by the window's own --screen) stops its batches, and
# closing the window resumes them; --idle SECONDS covers the outputs once the seat has been idle
# that long, over a window, and a key hides it; SIGTERM, SIGINT and SIGHUP and the compositor
# going away end it with status 0; an unknown screen and a missing compositor give one line and
# status 2.
#
#   layers.sh path/to/prismora
set -uo pipefail
program=${1:?usage: $0 path/to/prismora}
# shellcheck source=../lib/common.sh
. "$(dirname "$0")/../lib/common.sh"
# shellcheck source=../lib/sway.sh
. "$(dirname "$0")/../lib/sway.sh"
# shellcheck source=../lib/swayprogram.sh
. "$(dirname "$0")/../lib/swayprogram.sh"
# shellcheck disable=SC2034 # names the screenshot kept on failure
SWAY_TEST=layers
require_tools python3 wtype


start_sway 2
cp "$program" "$SWAY_USER_DIR/prismora"
prismora=$SWAY_USER_DIR/prismora

# expect_centred OUTPUT: what is drawn on the output is centred on it. A figure is its own mirror
# image about its centre, so the middle of its bounding box is that centre; a few pixels either
# way are the cut edges'.
expect_centred() {
  local file=$WORK_DIR/$1.png width height box_width box_height left top x y
  read -r width height < <(convert "$file" -format '%w %h' info:)
  read -r box_width box_height left top < <(convert "$file" -alpha off -fuzz 10% -trim \
    -format '%w %h %X %Y' info: | tr '+' ' ')
  x=$((left + box_width / 2))
  y=$((top + box_height / 2))
  if [ $((x - width / 2)) -ge -6 ] && [ $((x - width / 2)) -le 6 ] &&
    [ $((y - height / 2)) -ge -6 ] && [ $((y - height / 2)) -le 6 ]; then
    echo "ok: $1 (${width}x$height): the rosette is centred ($x,$y)"
  else
    report_failure "$1 (${width}x$height): the rosette's centre is ($x,$y), not the output's"
  fi
}
# expect_end SIGNAL: the signal ends the program with status 0 within two seconds.
expect_end() {
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended before SIG$1"
  kill "-$1" "$program_pid"
  wait_exit "$program_pid" 2
  [ "$EXIT_STATUS" = 0 ] || fail "two seconds after SIG$1 the program's status is '$EXIT_STATUS'"
  echo "ok: SIG$1 ends the program with status 0"
}

# --- The monitors as --list-screens prints them under Wayland: name, geometry, scale.
listed=$("${SESSION[@]}" QT_QPA_PLATFORM=wayland "$prismora" --list-screens 2>&1 | sort | tr '\n' ';')
if [ "$listed" = "HEADLESS-1 1280x720+0+0 1;HEADLESS-2 1280x720+1280+0 1;" ]; then
  echo "ok: --list-screens prints both outputs: $listed"
else
  report_failure "--list-screens prints '$listed'"
fi

# --- The wallpaper on every output, following them.
start_program --wallpaper --background black
for output in HEADLESS-1 HEADLESS-2; do
  wait_while_running "$program_pid" 150 wallpaper_on "$output" ||
    fail "no wallpaper on $output after 15 s"
done
# A batch is drawn on both before they are compared, so that each shows its own rosette.
sleep 1
shot HEADLESS-1 "$WORK_DIR/HEADLESS-1.png"
shot HEADLESS-2 "$WORK_DIR/HEADLESS-2.png"
expect_centred HEADLESS-1
expect_centred HEADLESS-2
if compare -metric AE "$WORK_DIR/HEADLESS-1.png" "$WORK_DIR/HEADLESS-2.png" null: 2>/dev/null; then
  report_failure "both outputs show the same picture"
else
  echo "ok: each output has a rosette of its own"
fi

"${SESSION[@]}" swaymsg -q create_output || fail "sway cannot add an output"
wait_while_running "$program_pid" 150 wallpaper_on HEADLESS-3 ||
  fail "no wallpaper on the added output HEADLESS-3 after 15 s"
echo "ok: an output added gets the wallpaper"
sleep 0.5
shot HEADLESS-3 "$WORK_DIR/HEADLESS-3.png"
expect_centred HEADLESS-3

# An output that goes away takes its picture along, and the others draw on. sway 1.7 cannot
# unplug a headless output; later versions can.
if "${SESSION[@]}" swaymsg -q output HEADLESS-3 unplug >/dev/null 2>&1; then
  sleep 1
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended when HEADLESS-3 went away"
  shot HEADLESS-1 "$WORK_DIR/before.png"
  sleep 0.5
  shot HEADLESS-1 "$WORK_DIR/after.png"
  if compare -metric AE "$WORK_DIR/before.png" "$WORK_DIR/after.png" null: 2>/dev/null; then
    report_failure "HEADLESS-3 gone, the picture on HEADLESS-1 no longer changes"
  else
    echo "ok: HEADLESS-3 gone, the program draws on on the other outputs"
  fi
else
  echo "ok: this sway cannot unplug an output: not tried"
fi

"${SESSION[@]}" swaymsg -q output HEADLESS-1 mode 1024x768 || fail "sway cannot resize HEADLESS-1"
resized() {
  wallpaper_on HEADLESS-1 &&
    [ "$(convert "$WORK_DIR/HEADLESS-1.png" -format '%wx%h' info:)" = 1024x768 ]
}
wait_while_running "$program_pid" 100 resized || fail "no wallpaper on HEADLESS-1 at 1024x768"
sleep 0.5
shot HEADLESS-1 "$WORK_DIR/HEADLESS-1.png"
expect_centred HEADLESS-1

expect_end TERM

# --- One output: by --screen, or as a lock screen names it over the connection it hands over.
# only_on OUTPUT OTHER: the wallpaper shows on OUTPUT, and OTHER shows sway's own empty
# background, of one colour (grey in one version, black in another), not a rosette.
only_on() {
  wait_while_running "$program_pid" 150 wallpaper_on "$1" || fail "no wallpaper on $1 after 15 s"
  sleep 0.5
  shot "$2" "$WORK_DIR/$2.png"
  if [ "$(colours "$WORK_DIR/$2.png")" = 1 ]; then
    echo "ok: $3: the wallpaper is on $1 only"
  else
    cp "$WORK_DIR/$2.png" "$WORK_DIR/shot.png"
    report_failure "$3: $2 shows $(colours "$WORK_DIR/$2.png") colours, not sway's empty background"
  fi
}
# Its messages to the compositor are logged, to read the sizes of its buffers.
WAYLAND_DEBUG=1 start_program --wallpaper --background black --screen HEADLESS-2
only_on HEADLESS-2 HEADLESS-1 "--screen HEADLESS-2"

# newest_buffer: the size of the last buffer the program made, as WxH.
newest_buffer() {
  # Objects are written wl_buffer@13 or, by newer libwayland, wl_buffer#13.
  grep -o 'create_buffer(new id wl_buffer[@#][0-9]*, 0, [0-9]*, [0-9]*' "$WORK_DIR/prismora.log" |
    tail -n 1 | awk -F', ' '{print $3 "x" $4}'
}
# scaled_since LINE: how the surface shows its buffers, as last told after that line of the log:
# "scale N" (a whole buffer scale) or "viewport WxH" (the buffer shown at that size).
scaled_since() {
  tail -n "+$1" "$WORK_DIR/prismora.log" |
    sed -n 's/.*set_buffer_scale(\([0-9]*\)).*/scale \1/p; s/.*set_destination(\([0-9]*\), \([0-9]*\)).*/viewport \1x\2/p' |
    grep -v '^scale 1$' | tail -n 1
}
# expect_buffers SCALE EXPECTED: after the output was scaled, the newest buffer has the output's
# 1280x720 pixels, shown as EXPECTED says.
expect_buffers() {
  local newest shown
  newest=$(newest_buffer)
  shown=$(scaled_since "$logged")
  if [ "$newest" = 1280x720 ] && [ "$shown" = "$2" ]; then
    echo "ok: at scale $1 the buffer has the output's $newest pixels, shown by $shown"
  else
    report_failure "at scale $1 the newest buffer is '$newest' shown by '$shown', not 1280x720 by '$2'"
  fi
}
# At scale 2 the output keeps its 1280x720 pixels for half as many surface pixels: drawn at the
# output's pixels, lines one pixel wide show; a picture of half the size stretched would repeat
# every pixel in 2x2 blocks, which point sampling down and up again would keep unchanged.
logged=$(wc -l <"$WORK_DIR/prismora.log")
"${SESSION[@]}" swaymsg -q output HEADLESS-2 scale 2 || fail "sway cannot scale HEADLESS-2"
sleep 1.5
wait_while_running "$program_pid" 50 wallpaper_on HEADLESS-2 || fail "no wallpaper on HEADLESS-2 at scale 2"
expect_centred HEADLESS-2
convert "$WORK_DIR/HEADLESS-2.png" -sample 50% -sample 200% "$WORK_DIR/blocks.png"
fine=$(compare -metric AE "$WORK_DIR/HEADLESS-2.png" "$WORK_DIR/blocks.png" null: 2>&1)
drawn=$(drawn_pixels "$WORK_DIR/HEADLESS-2.png")
if [ "${fine%% *}" -gt $((drawn / 10)) ]; then
  echo "ok: at scale 2 the picture is drawn at the output's pixels ($fine of $drawn drawn pixels finer than 2x2 blocks)"
else
  report_failure "at scale 2 only $fine of $drawn drawn pixels are finer than 2x2 blocks: the picture is stretched"
fi
if grep -q 'wp_fractional_scale_manager_v1' "$WORK_DIR/prismora.log"; then
  expect_buffers 2 "viewport 640x360"
else
  expect_buffers 2 "scale 2"
fi
# A compositor that offers fractional scales gets a buffer of the output's pixels at 1.5 too.
if grep -q 'wp_fractional_scale_manager_v1' "$WORK_DIR/prismora.log"; then
  logged=$(wc -l <"$WORK_DIR/prismora.log")
  "${SESSION[@]}" swaymsg -q output HEADLESS-2 scale 1.5 || fail "sway cannot scale HEADLESS-2 by 1.5"
  sleep 1.5
  wait_while_running "$program_pid" 50 wallpaper_on HEADLESS-2 || fail "no wallpaper on HEADLESS-2 at scale 1.5"
  expect_buffers 1.5 "viewport 853x480"
  expect_centred HEADLESS-2
else
  echo "ok: sway offers no fractional scale here: scale 1.5 not tried"
fi
"${SESSION[@]}" swaymsg -q output HEADLESS-2 scale 1

# A full-screen window over the output (placed there by the window's own --screen): no frame
# callbacks, so no batches; closed, they resume.
uncovered=$(ticks_over 2)
wallpaper_pid=$program_pid
"${SESSION[@]}" QT_QPA_PLATFORM=wayland "$prismora" --full-screen --screen HEADLESS-2 \
  >"$WORK_DIR/window.log" 2>&1 &
window_pid=$!
STARTED_PIDS+=("$window_pid")
covering() {
  full_screen_at "$window_pid" 1280
}
wait_while_running "$window_pid" 150 covering || fail "the window does not cover HEADLESS-2"
sleep 2
covered=$(ticks_over 3)
kill "$window_pid"
wait "$window_pid" 2>/dev/null
sleep 1
again=$(ticks_over 2)
if [ "$covered" -le 6 ] && [ "$uncovered" -ge 10 ] && [ "$again" -ge 10 ]; then
  echo "ok: CPU ticks: $uncovered in 2 s shown, $covered in 3 s under a full-screen window, $again in 2 s shown again"
else
  report_failure "CPU ticks: $uncovered in 2 s shown, $covered in 3 s under a full-screen window (at most 6), $again in 2 s shown again (at least 10 each)"
fi
program_pid=$wallpaper_pid
expect_end INT

# A lock screen that runs one wallpaper program per output names the output, and hands over the
# connection in WAYLAND_SOCKET.
"${SESSION[@]}" SWAYLOCK_PLUGIN_OUTPUT_NAME=HEADLESS-1 python3 -c '
import os, socket, sys
connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
connection.connect(os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ.pop("WAYLAND_DISPLAY")))
os.set_inheritable(connection.fileno(), True)
os.environ["WAYLAND_SOCKET"] = str(connection.fileno())
os.execv(sys.argv[1], sys.argv[1:])' "$prismora" --wallpaper --background black \
  >"$WORK_DIR/prismora.log" 2>&1 &
program_pid=$!
STARTED_PIDS+=("$program_pid")
only_on HEADLESS-1 HEADLESS-2 "SWAYLOCK_PLUGIN_OUTPUT_NAME=HEADLESS-1 over WAYLAND_SOCKET"
expect_end HUP

# --- Frames no more often than the frame rate allows: the wallpaper's 30 a second unless told,
# and 8 when told, against sway's 60 Hz output. Counted in the protocol's log, one commit a
# frame (wl_surface@N or, from libwayland 1.22 on, wl_surface#N), over 3 s from the start.
for case in "|30" "--frame-rate 8|8"; do
  IFS='|' read -r options rate <<<"$case"
  # shellcheck disable=SC2086 # the options, as words
  WAYLAND_DEBUG=1 start_program --wallpaper --screen HEADLESS-1 $options
  sleep 3
  kill -TERM "$program_pid"
  wait "$program_pid" 2>/dev/null
  commits=$(grep -cE 'wl_surface[@#][0-9]+\.commit\(\)' "$WORK_DIR/prismora.log")
  named=${options:-the default}
  if [ "$commits" -le $((3 * rate + 6)) ] && [ "$commits" -ge "$rate" ]; then
    echo "ok: wallpaper, $named: $commits frames in 3 s (at most $rate a second)"
  else
    report_failure "wallpaper, $named: $commits frames in 3 s, not between $rate and $((3 * rate + 6))"
  fi
done

# --- What cannot start says so in one line, status 2.
# The screens are numbered in the compositor's order, which differs between versions (and
# HEADLESS-3 may be gone).
expect_refusal "an unknown --screen" \
  "no screen 'DP-9'; the screens are HEADLESS-[123] (0), HEADLESS-[123] (1)" \
  "${SESSION[@]}" "$prismora" --wallpaper --screen DP-9
expect_refusal "no compositor" "no Wayland compositor answers at 'wayland-none'" \
  env -i LANG=C.UTF-8 XDG_RUNTIME_DIR="$WORK_DIR" WAYLAND_DISPLAY=wayland-none "$program" --wallpaper

# --- The idle screensaver, over a window: it appears once the seat has been idle two seconds,
# and a key hides it at once.
"${SESSION[@]}" swaymsg -q focus output HEADLESS-1
"${SESSION[@]}" QT_QPA_PLATFORM=wayland "$prismora" --background black >"$WORK_DIR/window.log" 2>&1 &
window_pid=$!
STARTED_PIDS+=("$window_pid")
window_shown() {
  window_visible "$window_pid"
}
wait_while_running "$window_pid" 150 window_shown || fail "the window does not show"
idle_colour=336699
start_program --idle 2 --background "#$idle_colour"
covered_on HEADLESS-1 && report_failure "the idle screensaver shows before the seat was idle"
wait_while_running "$program_pid" 60 covered_on HEADLESS-1 ||
  fail "the idle screensaver does not cover HEADLESS-1 after 6 s"
covered_on HEADLESS-2 || report_failure "the idle screensaver does not cover HEADLESS-2 too"
echo "ok: the seat idle two seconds, the idle screensaver covers the outputs over the window"
"${SESSION[@]}" wtype -k Shift_L
hidden() { ! covered_on HEADLESS-1; }
if wait_while_running "$program_pid" 10 hidden; then
  echo "ok: a key hides the idle screensaver within a second, and the window shows again ($(corner "$WORK_DIR/shot.png") at the corner)"
else
  report_failure "a key does not hide the idle screensaver"
fi
wait_while_running "$program_pid" 60 covered_on HEADLESS-1 ||
  report_failure "the idle screensaver does not come back after the next idle period"
echo "ok: the idle screensaver comes back after the next idle period"

# --- The compositor going away ends the program with status 0.
kill -TERM "$SWAY_PID"
wait_exit "$program_pid" 5
if [ "$EXIT_STATUS" = 0 ]; then
  echo "ok: the compositor gone, the program ends with status 0"
else
  report_failure "the compositor gone, the program's status is '$EXIT_STATUS' after 5 s"
fi
finish
