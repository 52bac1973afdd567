#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# --full-screen with no window manager, as a kiosk started by xinit runs it: the window covers
# the screen all the same, and the first batch of the first figure is drawn about the screen's
# centre, not about the centre of the smaller window it starts as.
set -uo pipefail
# shellcheck source=user.sh
. "$(dirname "$0")/user.sh"
require_tools Xvfb xdpyinfo xdotool
start_x_server 1280x800
export XDG_RUNTIME_DIR="$WORK_DIR/runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# A batch every half second: the first one stands alone on the screen for a while.
program_args=(--full-screen --background black --speed 01)
start_program

covers_screen() {
  eval "$(xdotool getwindowgeometry --shell "$main_window")"
  [ "$X$Y ${WIDTH}x$HEIGHT" = "00 1280x800" ]
}
wait_for 50 covers_screen || fail "the window is ${WIDTH}x$HEIGHT at $X,$Y, not the 1280x800 screen"
echo "ok: full screen without a window manager covers the screen"

# The centre of what is drawn: a batch is its own mirror image about the figure's centre, so the
# middle of its bounding box is that centre.
centre=$(import -window root png:- 2>/dev/null | convert - -fuzz 10% -trim -format '%w %h %X %Y' info:)
read -r box_width box_height left top <<<"${centre//+/ }"
x=$((left + box_width / 2))
y=$((top + box_height / 2))
if [ $((x > 630 && x < 650 && y > 390 && y < 410)) = 1 ]; then
  echo "ok: the first batch is centred on the screen ($x,$y)"
else
  fail "the first batch is centred at ($x,$y), not about the screen's centre (640,400)"
fi
finish
