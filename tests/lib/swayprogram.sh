# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# shellcheck shell=bash

# The program in a sway session (sway.sh), as the Wayland screen mode tests drive and watch it:
# started as the session's user, the outputs' screenshots read, its CPU time counted. Source
# common.sh and sway.sh first; the script sets prismora (the program, where the user may run it)
# and, for covered_on, idle_colour (the idle screensaver's background, as rrggbb).

require_tools convert compare

# start_program ARG...: the program in the session, as the user; its process id in program_pid.
# A command started in the background by a shell without job control ignores SIGINT, and the
# program keeps a signal ignored: it gets SIGINT's default back first.
# shellcheck disable=SC2154 # prismora is set by the script
start_program() {
  env --default-signal=INT "${SESSION[@]}" ${WAYLAND_DEBUG:+WAYLAND_DEBUG=1} "$prismora" "$@" \
    >"$WORK_DIR/prismora.log" 2>&1 &
  program_pid=$!
  STARTED_PIDS+=("$program_pid")
}
# shot OUTPUT [FILE]: the output as it is now, in FILE (shot.png unless told).
shot() {
  local file=${2:-$WORK_DIR/shot.png}
  "${SESSION[@]}" grim -o "$1" - >"$file.new" 2>/dev/null && mv "$file.new" "$file"
}
# corner FILE: the colour of the top left pixel.
corner() {
  convert "$1" -alpha off -format '%[hex:p{0,0}]' info:
}
# drawn_pixels FILE: how many pixels are not the black background.
drawn_pixels() {
  convert "$1" -alpha off -colorspace gray -threshold 10% -format '%[fx:round(mean*w*h)]' info:
}
# wallpaper_on OUTPUT: the output shows a rosette: many colours, where sway's empty background
# and a test's window have one. (Not its black corner: a picture that has grown for a while
# covers its corners too.)
wallpaper_on() {
  shot "$1" "$WORK_DIR/$1.png" && [ "$(colours "$WORK_DIR/$1.png")" -ge 20 ]
}
# covered_on OUTPUT: the idle screensaver covers the output.
# shellcheck disable=SC2154 # idle_colour is set by the script
covered_on() {
  shot "$1" && [ "$(corner "$WORK_DIR/shot.png")" = "$idle_colour" ]
}
# full_screen_at PID X: a window of the process is full screen on the output whose left edge is
# at X.
full_screen_at() {
  "${SESSION[@]}" swaymsg -r -t get_tree | jq -e --argjson pid "$1" --argjson x "$2" \
    '[.. | objects | select(.pid? == $pid and .fullscreen_mode == 1 and .rect.x == $x)]
     | length == 1'
}
# window_visible PID: a window of the process shows.
window_visible() {
  "${SESSION[@]}" swaymsg -r -t get_tree | jq -e --argjson pid "$1" \
    '[.. | objects | select(.pid? == $pid and .visible == true)] | length == 1'
}
# cpu_ticks: the CPU time the program has used, in clock ticks.
cpu_ticks() {
  awk '{print $14 + $15}' "/proc/$program_pid/stat"
}
# ticks_over SECONDS: the CPU ticks the program uses over that many seconds.
ticks_over() {
  local before
  before=$(cpu_ticks)
  sleep "$1"
  echo $(($(cpu_ticks) - before))
}
