#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Two monitors (an X server with two screens of different sizes, a window manager on each):
# --list-screens prints both, --screen with the second's number (and its name, where the names
# differ) and --full-screen covers the second monitor, and a monitor that does not exist is
# refused with one line that lists the known ones, status 2 and no window.
set -uo pipefail
# shellcheck source=user.sh
. "$(dirname "$0")/user.sh"
require_tools Xvfb openbox xdpyinfo xprop xdotool
start_x_server 1280x800 -screen 1 1024x768x24
start_window_manager
DISPLAY=$DISPLAY.1 start_window_manager
export XDG_RUNTIME_DIR="$WORK_DIR/runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

"$program" --list-screens >"$WORK_DIR/screens" 2>"$WORK_DIR/prismora.log"
status=$?
[ "$status" = 0 ] || fail "--list-screens ended with status $status"
sed 's/^/  listed: /' "$WORK_DIR/screens"
[ "$(wc -l <"$WORK_DIR/screens")" = 2 ] || fail "--list-screens did not print two monitors"
read -r first_name first_geometry first_scale < <(sed -n 1p "$WORK_DIR/screens")
read -r second_name second_geometry second_scale < <(sed -n 2p "$WORK_DIR/screens")
[ "$first_geometry $first_scale" = "1280x800+0+0 1" ] ||
  fail "the first monitor is listed as '$first_geometry $first_scale'"
[ "$second_geometry $second_scale" = "1024x768+0+0 1" ] ||
  fail "the second monitor is listed as '$second_geometry $second_scale'"
echo "ok: --list-screens prints both monitors with their geometry and scale"

# The window's size, and the X screen it is on.
window_place() {
  local window
  window=$(xdotool search --onlyvisible --name "^$caption\$" | head -n 1)
  [ -n "$window" ] && xdotool getwindowgeometry "$window" |
    sed -n 's/.*(screen: \([0-9]*\)).*/\1/p; s/.*Geometry: //p' | paste -sd' '
}
covers_second() {
  [ "$(window_place)" = "1 1024x768" ]
}

# The rosette is looked for where the window is: on the second X screen.
shows_rosette() {
  [ "$(DISPLAY=$DISPLAY.1 screen_colours)" -ge 20 ]
}

choices=(1)
[ "$second_name" != "$first_name" ] && choices+=("$second_name")
for choice in "${choices[@]}"; do
  program_args=(--screen "$choice" --full-screen --background black)
  start_program
  wait_for 50 covers_second || fail "--screen $choice: the window is '$(window_place)', not the second monitor's '1 1024x768'"
  echo "ok: --screen $choice --full-screen covers the second monitor"
  kill "$program_pid"
  wait_exit "$program_pid" 10
  [ "$EXIT_STATUS" = 0 ] || fail "--screen $choice: status $EXIT_STATUS after SIGTERM"
done

for choice in 2 NOSUCH-1; do
  "$program" --screen "$choice" >"$WORK_DIR/prismora.log" 2>&1
  status=$?
  [ "$status" = 2 ] || fail "--screen $choice: status $status, not 2"
  [ "$(wc -l <"$WORK_DIR/prismora.log")" = 1 ] || fail "--screen $choice: not one line"
  grep -q "^prismora: no screen '$choice'; the screens are $first_name (0), $second_name (1)\$" \
    "$WORK_DIR/prismora.log" || fail "--screen $choice: the line does not list the monitors"
  [ -z "$(xdotool search --name "^$caption\$" 2>/dev/null)" ] || fail "--screen $choice: a window opened"
  echo "ok: --screen $choice is refused with one line listing the monitors and status 2"
done
finish
