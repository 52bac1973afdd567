#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Takes the screenshot that the manual, README and metainfo show: the real program in a virtual
# X server with a window manager, its window maximised, a moment after the start.
#
#   tools/make-screenshot.sh PROGRAM OUTPUT.png [SECONDS] [WIDTHxHEIGHT]
set -euo pipefail
program=$1 output=$2 seconds=${3:-0.4} size=${4:-1024x640}

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

"$program" &
pids+=($!)
timeout 10 xdotool search --sync --name "^prismora" >/dev/null
sleep "$seconds"
import -window root "$work/shot.png"
# Strip the time stamps ImageMagick adds, so the same picture gives the same file.
convert "$work/shot.png" -strip -define png:exclude-chunks=date,time "$output"
echo "wrote $output"
