#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs the animation benchmark in Xvfb with a window manager, once per screen size, and passes
# it the X server's process id so that it can report the server's CPU time too.
#
#   bench/animation.sh [BUILD_DIR] [extra bench_animation options]
#
# Sizes default to 1920x1080 and 3840x2160 (SIZES="..." to change). The server takes a display
# that is free.
set -euo pipefail
build=${1:-build}
shift $(($# > 0 ? 1 : 0))
program=$build/bench/bench_animation
[ -x "$program" ] || { echo "build $program first" >&2; exit 1; }
# shellcheck source=../tests/lib/xserver.sh
. "$(dirname "$0")/../tests/lib/xserver.sh"

for size in ${SIZES:-1920x1080 3840x2160}; do
  # The window is maximised only once the window manager manages the display: start_x waits.
  start_x "$size"
  echo "== $size"
  "$program" --server-pid "$X_SERVER_PID" "$@"
  stop_started
done
