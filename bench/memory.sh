#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Memory of one running instance of the built program, in its maximised window and in the
# screensaver mode (-root), in Xvfb with a window manager at each screen size: resident and
# proportional set size after some seconds of animation with the settings it starts with.
#
#   bench/memory.sh [BUILD_DIR] [SECONDS]
#
# Sizes default to 1920x1080 and 3840x2160 (SIZES="..." to change). The server takes a display
# that is free.
set -euo pipefail
build=${1:-build}
seconds=${2:-5}
program=$build/src/app/prismora
[ -x "$program" ] || { echo "build $program first" >&2; exit 1; }
# shellcheck source=../tests/lib/xserver.sh
. "$(dirname "$0")/../tests/lib/xserver.sh"
home=$WORK_DIR/home
mkdir "$home"

# Prints "RSS PSS" in MB of the process after it has run for $seconds.
footprint() {
  local pid=$1
  sleep "$seconds"
  awk '/^Rss:/ {rss = $2} /^Pss:/ {pss = $2} END {printf "%.1f %.1f", rss / 1024, pss / 1024}' \
    "/proc/$pid/smaps_rollup"
}

for size in ${SIZES:-1920x1080 3840x2160}; do
  start_x "$size"
  HOME=$home "$program" >/dev/null 2>&1 &
  STARTED_PIDS+=($!)
  read -r window_rss window_pss <<<"$(footprint "${STARTED_PIDS[-1]}")"
  kill "${STARTED_PIDS[-1]}"
  HOME=$home "$program" -root >/dev/null 2>&1 &
  STARTED_PIDS+=($!)
  read -r saver_rss saver_pss <<<"$(footprint "${STARTED_PIDS[-1]}")"
  echo "== $size: window RSS $window_rss MB (PSS $window_pss MB); screensaver mode RSS $saver_rss MB (PSS $saver_pss MB)"
  stop_started
done
