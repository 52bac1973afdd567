#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Memory of one running instance of the built program, in its maximised window and in the
# screensaver mode (-root), in Xvfb with a window manager at each screen size: resident and
# proportional set size after some seconds of animation with the settings it starts with.
#
#   bench/memory.sh [BUILD_DIR] [DISPLAY_NUMBER] [SECONDS]
#
# Sizes default to 1920x1080 and 3840x2160 (SIZES="..." to change).
set -euo pipefail
build=${1:-build}
display=${2:-31}
seconds=${3:-5}
program=$build/src/app/prismora
[ -x "$program" ] || { echo "build $program first" >&2; exit 1; }

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT
home=$(mktemp -d)
trap 'cleanup; rm -rf "$home"' EXIT

# Prints "RSS PSS" in MB of the process after it has run for $seconds.
footprint() {
  local pid=$1
  sleep "$seconds"
  awk '/^Rss:/ {rss = $2} /^Pss:/ {pss = $2} END {printf "%.1f %.1f", rss / 1024, pss / 1024}' \
    "/proc/$pid/smaps_rollup"
}

for size in ${SIZES:-1920x1080 3840x2160}; do
  Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  pids=($!)
  export DISPLAY=":$display"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.5
  HOME=$home "$program" >/dev/null 2>&1 &
  pids+=($!)
  read -r window_rss window_pss <<<"$(footprint "${pids[-1]}")"
  kill "${pids[-1]}"
  HOME=$home "$program" -root >/dev/null 2>&1 &
  pids+=($!)
  read -r saver_rss saver_pss <<<"$(footprint "${pids[-1]}")"
  echo "== $size: window RSS $window_rss MB (PSS $window_pss MB); screensaver mode RSS $saver_rss MB (PSS $saver_pss MB)"
  cleanup
  pids=()
done
