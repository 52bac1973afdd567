#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# --full-screen on a tiling Wayland compositor (sway, headless, drawing with pixman): the window
# covers the 1280x720 output, the first batch of the first figure is drawn about the output's
# centre, not about the centre of the design-size window the program starts as, and SIGTERM ends
# the program with status 0 within two seconds.
#
# sway runs as tests/lib/sway.sh starts it: headless, with no bar, wallpaper or borders (sway's
# own grey shows where nothing is), as the user nobody when the test runs as root.
#
#   sway.sh path/to/prismora
set -uo pipefail
program=${1:?usage: $0 path/to/prismora}
# shellcheck source=../lib/common.sh
. "$(dirname "$0")/../lib/common.sh"
# shellcheck source=../lib/sway.sh
. "$(dirname "$0")/../lib/sway.sh"
# shellcheck disable=SC2034 # names the screenshot kept on failure
SWAY_TEST=sway
require_tools convert

start_sway 1
cp "$program" "$SWAY_USER_DIR/prismora"
user_dir=$SWAY_USER_DIR
session=("${SESSION[@]}")


output=$("${session[@]}" swaymsg -r -t get_outputs |
  jq -r '.[] | "\(.name) \(.rect.width)x\(.rect.height)+\(.rect.x)+\(.rect.y)"')
[ "$output" = "HEADLESS-1 1280x720+0+0" ] || fail "sway's output is '$output', not HEADLESS-1 1280x720+0+0"
echo "ok: sway runs headless with one 1280x720 output"

# A batch every half second: the first one stands alone on the output for a while.
"${session[@]}" QT_QPA_PLATFORM=wayland "$user_dir/prismora" -platform wayland --full-screen \
  --speed 01 --background black >"$WORK_DIR/prismora.log" 2>&1 &
program_pid=$!
STARTED_PIDS+=("$program_pid")

# The output as it is now, in shot.png.
screenshot() {
  "${session[@]}" grim -o HEADLESS-1 - >"$WORK_DIR/shot.new" 2>/dev/null &&
    mv "$WORK_DIR/shot.new" "$WORK_DIR/shot.png"
}
# Whether the picture covers the output (its corners are the picture's black, not sway's grey)
# and any pixel of it is not black.
drawn() {
  screenshot && [ "$(convert "$WORK_DIR/shot.png" -alpha off \
    -format '%[hex:p{0,0}] %[hex:p{1279,719}]' info:)" = "000000 000000" ] &&
    [ "$(convert "$WORK_DIR/shot.png" -alpha off -colorspace gray -threshold 10% \
      -format '%[fx:round(mean*w*h)]' info:)" -gt 0 ]
}
wait_while_running "$program_pid" 150 drawn || fail "no rosette on the output after 15 s"

# The centre of what is drawn: a batch is its own mirror image about the figure's centre, so the
# middle of its bounding box is that centre. A batch larger than the output is cut at its edges,
# where its lines may miss the last rows: a few pixels either way are the box's, not the figure's.
# The first batch drawn about the design-size window's centre lies hundreds of pixels off.
read -r box_width box_height left top < <(convert "$WORK_DIR/shot.png" -alpha off -fuzz 10% -trim \
  -format '%w %h %X %Y' info: | tr '+' ' ')
x=$((left + box_width / 2))
y=$((top + box_height / 2))
if [ $((x >= 634 && x <= 646 && y >= 354 && y <= 366)) = 1 ]; then
  echo "ok: what is drawn first is centred on the output ($x,$y; ${box_width}x$box_height)"
else
  report_failure "what is drawn first is centred at ($x,$y) (${box_width}x$box_height at $left,$top), not about the output's centre (640,360)"
fi

# The program's window covers the output: sway shows it full screen, over the whole output.
window() {
  "${session[@]}" swaymsg -r -t get_tree |
    jq -r --argjson pid "$program_pid" '.. | objects | select(.pid? == $pid)
      | "\(.fullscreen_mode) \(.rect.width)x\(.rect.height)+\(.rect.x)+\(.rect.y)"'
}
state=$(window)
if [ "$state" = "1 1280x720+0+0" ]; then
  echo "ok: the program's window is full screen over the whole output"
else
  report_failure "the program's window (full-screen mode, rect) is '$state', not '1 1280x720+0+0'"
fi

kill -0 "$program_pid" 2>/dev/null || fail "the program ended on its own"
kill -TERM "$program_pid"
wait_exit "$program_pid" 2
[ "$EXIT_STATUS" = 0 ] || fail "two seconds after SIGTERM the program's status is '$EXIT_STATUS'"
echo "ok: SIGTERM ends the program with status 0"
finish
