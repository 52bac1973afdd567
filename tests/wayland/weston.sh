#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The built program on Wayland: weston's headless backend as the compositor, its screenshooter
# reading what is on the output. The program starts natively (no X server is reachable), fills
# the output maximised with the menu bar above the picture, draws a rosette and ends with status
# 0 on SIGTERM; started with --full-screen, the picture covers the whole output.
#
#   weston.sh path/to/prismora
set -uo pipefail
program=${1:?usage: $0 path/to/prismora}
# shellcheck source=../lib/weston.sh
. "$(dirname "$0")/../lib/weston.sh"
require_tools weston weston-screenshooter convert
work=$WORK_DIR

# A failure shows what the program printed, and keeps the last screenshot.
fail_details() {
  [ -s "$work/prismora.log" ] && sed 's/^/  program: /' "$work/prismora.log"
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "${TMPDIR:-/tmp}/prismora-wayland-failure.png" &&
    echo "  last screenshot: ${TMPDIR:-/tmp}/prismora-wayland-failure.png"
  return 0
}

# The desktop's background in a colour no rosette is likely to hit exactly, and no panel: every
# pixel of it that shows is space the window leaves free. No fading or zooming of the output and
# of new windows: a screenshot taken during such an animation shows the window's colours dimmed.
background='#123457'
cat >"$work/weston.ini" <<INI
[core]
idle-time=0
[shell]
background-color=0xff${background#\#}
panel-position=none
startup-animation=none
animation=none
close-animation=none
focus-animation=none
INI
start_weston 1024x640 "$work/weston.ini"
socket=$WESTON_DISPLAY

# Starts the program with the arguments given.
start_program() {
  env -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland HOME="$work" \
    "$program" "$@" >"$work/prismora.log" 2>&1 &
  program_pid=$!
  STARTED_PIDS+=("$program_pid")
}
start_program

screenshot() {
  rm -f "$work"/wayland-screenshot-*.png
  (cd "$work" && WAYLAND_DISPLAY=$socket weston-screenshooter >/dev/null 2>&1) || return 1
  mv "$work"/wayland-screenshot-*.png "$work/shot.png" 2>/dev/null
}
# How many pixels of the desktop's background show.
background_pixels() {
  convert "$work/shot.png" -alpha off -fill black +opaque "$background" -fill white \
    -opaque "$background" -format '%[fx:round(mean*w*h)]' info:
}
# The first row, at the right of the window, that belongs to the picture (white at start).
picture_top() {
  local y
  for y in $(seq 0 120); do
    [ "$(convert "$work/shot.png" -format "%[hex:p{1000,$y}]" info:)" = FFFFFF ] && { echo "$y"; return; }
  done
  echo none
}
# How many colours the middle of the picture holds: white alone before the first rosette.
centre_colours() {
  convert "$work/shot.png" -crop 300x300+362+200 +repage -format '%k' info:
}

# Waits until the window covers the whole output and a rosette grows in its middle.
expect_output_covered() {
  local up=
  for _ in $(seq 150); do
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended on its own"
    if screenshot && [ "$(background_pixels)" = 0 ] && [ "$(centre_colours)" -ge 8 ]; then
      up=1
      break
    fi
    sleep 0.1
  done
  [ -n "$up" ] || fail "$1: the output is not covered with a rosette after 15 s \
($(background_pixels 2>/dev/null) background pixels, $(centre_colours 2>/dev/null) colours in the middle)"
  echo "ok: $1: the window fills the output and a rosette grows ($(centre_colours) colours in the middle)"
}
expect_output_covered "maximised"

# Between the title bar and the picture lies the menu bar: its entries' captions are dark text
# on the bar's light grey, right of the window icon.
top=$(picture_top)
if [ "$top" = none ] || [ "$top" -lt 40 ]; then
  fail "the picture starts at row $top: no room for a menu bar"
fi
darkest=$(convert "$work/shot.png" -crop "360x16+60+$((top - 18))" +repage \
  -format '%[fx:round(255*minima)]' info:)
[ "$darkest" -lt 100 ] || fail "no menu captions above the picture (darkest value $darkest)"
echo "ok: the menu bar lies above the picture, which starts at row $top"

# Whether the top row of the output is the picture's: any of a row of points across it is the
# picture's white. Lines of a grown rosette cover some of the points but not all; a bar above
# the picture covers all with its own colours, as the maximised window's bars do (checked here).
top_row_white() {
  local x
  for x in $(seq 20 40 1000); do
    [ "$(convert "$work/shot.png" -format "%[hex:p{$x,0}]" info:)" = FFFFFF ] && return 0
  done
  return 1
}
top_row_white && fail "the maximised window's top row shows the picture's white: a bar would not tell"

grep -qi 'xcb\|could not connect to display' "$work/prismora.log" &&
  fail "the program did not run on Wayland"

expect_end_by_sigterm() {
  kill -TERM "$program_pid"
  wait_exit "$program_pid" 10
  [ "$EXIT_STATUS" = 0 ] || fail "after SIGTERM the program's status is '$EXIT_STATUS'"
  echo "ok: SIGTERM ends the program with status 0"
}
expect_end_by_sigterm

# Full screen: the picture reaches the output's top edge, with no title bar or menu bar.
start_program --full-screen
expect_output_covered "--full-screen"
top_row_white || fail "full screen, no point of the top row is the picture's white: the picture starts at row $(picture_top) of column 1000"
echo "ok: full screen, the picture starts at the top of the output"
expect_end_by_sigterm

# weston offers no layer-shell: the wallpaper and idle modes say so in one line, status 2.
expect_refusal "--wallpaper on weston" "no layer-shell" \
  env -u DISPLAY WAYLAND_DISPLAY="$socket" HOME="$work" "$program" --wallpaper
expect_refusal "--idle on weston" "no layer-shell" \
  env -u DISPLAY WAYLAND_DISPLAY="$socket" HOME="$work" "$program" --idle 5
finish
