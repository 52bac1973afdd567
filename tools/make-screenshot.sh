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

# shellcheck source=../tests/lib/xserver.sh
. "$(dirname "$0")/../tests/lib/xserver.sh"
require_tools xdotool import convert
start_x "$size"

"$program" &
STARTED_PIDS+=($!)
timeout 10 xdotool search --sync --name "^prismora" >/dev/null || fail "no window of $program"
sleep "$seconds"
import -window root "$WORK_DIR/shot.png"
# Strip the time stamps ImageMagick adds, so the same picture gives the same file.
convert "$WORK_DIR/shot.png" -strip -define png:exclude-chunks=date,time "$output"
echo "wrote $output"
