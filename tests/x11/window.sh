#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The built program as a user sees it: it opens maximised with its caption, draws a growing
# rosette at once, and Enter ends it with exit status 0.
#
#   window.sh path/to/prismora CAPTION
set -uo pipefail
program=${1:?usage: $0 path/to/prismora CAPTION} caption=${2:?usage: $0 path/to/prismora CAPTION}
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
start_x 1280x800

"$program" 2>"$WORK_DIR/program.log" &
pid=$!
STARTED_PIDS+=("$pid")
wid=$(timeout 10 xdotool search --sync --onlyvisible --name "^$caption\$" | head -n 1)
[ -n "$wid" ] || fail "no window titled '$caption'"

# Maximised: the window fills the screen's width and nearly all its height.
maximised() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$WIDTH" -ge 1270 ] && [ "$HEIGHT" -ge 700 ]
}
wait_for 50 maximised || fail "window is ${WIDTH}x$HEIGHT, not maximised"

# A rosette: many colours on screen, and the picture keeps changing.
colours() { convert "$WORK_DIR/first.png" -format %k info:; }
rosette() {
  import -window root "$WORK_DIR/first.png" && [ "$(colours)" -ge 20 ]
}
wait_for 50 rosette || fail "only $(colours) colours on screen: no rosette"
changed() {
  local pixels
  import -window root "$WORK_DIR/second.png" || return 1
  pixels=$(compare -metric AE "$WORK_DIR/first.png" "$WORK_DIR/second.png" null: 2>&1)
  [ -n "$pixels" ] && [ "${pixels%% *}" != 0 ]
}
wait_for 50 changed || fail "the picture did not change in five seconds"
colours=$(colours)
[ -n "${SCREENSHOT:-}" ] && cp "$WORK_DIR/second.png" "$SCREENSHOT"

# Enter ends the program at once, with status 0.
xdotool windowfocus --sync "$wid"
xdotool key Return
wait_exit "$pid" 5
[ "$EXIT_STATUS" = 0 ] || fail "after Enter the program's status is '$EXIT_STATUS'"
echo "PASS: opened maximised ${WIDTH}x$HEIGHT, $colours colours, ended by Enter"
