#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# How nearly the running program's picture is its own mirror image: starts the program in Xvfb
# with a window manager, grabs the screen six times in the first two seconds after its window
# is maximised, and prints for each grab the share of the drawn pixels whose mirror pixel about
# the picture's middle column has the same colour (mirror_share); then the next run.
#
#   bench/mirrorshare.sh [BUILD_DIR] [RUNS] [SIZE] [PROGRAM]
#
# Defaults: build, 3 runs, 1920x1080, BUILD_DIR/src/app/prismora (another build's program may
# be measured with this build's mirror_share). The top 40 rows of the window (its menu bar) are
# left out; mirror pairs share a row, so that biases nothing.
set -uo pipefail
build=${1:-build}
runs=${2:-3}
size=${3:-1920x1080}
program=${4:-$build/src/app/prismora}
measure=$build/bench/mirror_share
[ -x "$program" ] || { echo "build $program first" >&2; exit 1; }
[ -x "$measure" ] || { echo "build $measure first" >&2; exit 1; }
# shellcheck source=../tests/x11/lib.sh
. "$(dirname "$0")/../tests/x11/lib.sh"
start_x "$size"
screen_width=${size%x*}

for run in $(seq "$runs"); do
  echo "== run $run"
  "$program" 2>"$WORK_DIR/program.log" &
  pid=$!
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^prismora Ver\.' | head -n 1)
  [ -n "$wid" ] || fail "no window of the program"
  maximised() {
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    [ "$WIDTH" -ge "$screen_width" ]
  }
  wait_for 50 maximised || fail "the window is ${WIDTH}x$HEIGHT, not maximised"
  QT_QPA_PLATFORM=xcb "$measure" --screen 6 2000 "$X" $((Y + 40)) "$WIDTH" $((HEIGHT - 40))
  kill "$pid"
  wait "$pid" 2>/dev/null
done
