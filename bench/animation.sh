#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs the animation benchmark in Xvfb with a window manager, once per screen size, and passes
# it the X server's process id so that it can report the server's CPU time too.
#
#   bench/animation.sh [BUILD_DIR] [DISPLAY_NUMBER] [extra bench_animation options]
#
# Sizes default to 1920x1080 and 3840x2160 (SIZES="..." to change).
set -euo pipefail
build=${1:-build}
display=${2:-31}
shift $(( $# > 2 ? 2 : $# ))
program=$build/bench/bench_animation
[ -x "$program" ] || { echo "build $program first" >&2; exit 1; }

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT

for size in ${SIZES:-1920x1080 3840x2160}; do
  Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  server=$!
  pids=($server)
  export DISPLAY=":$display"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  pids+=($!)
  # The window is maximised only once the window manager manages the display.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  echo "== $size"
  "$program" --server-pid "$server" "$@"
  cleanup
  pids=()
done
