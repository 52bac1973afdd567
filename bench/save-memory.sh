#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Resident memory of the real program before and after a run of saves: the built program in
# Xvfb with openbox at one screen size (3840x2160 unless SIZE=... says otherwise), animating at
# its start-up pace, saved SAVES times (30 unless told) through the file dialog with the
# keyboard, in the five formats in turn (FORMATS="png jpeg" for others). Prints VmRSS from /proc
# at start, after the saves, and once more after a quiet five seconds.
#
#   bench/save-memory.sh [BUILD_DIR] [SAVES]
set -uo pipefail
build=${1:-build}
saves=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
# The caption of this build's window, from the header through which the build's settings reach
# the program.
caption=$(sed -n 's/^#define PRISMORA_CAPTION "\(.*\)"$/\1/p' "$build/generated/prismoraconfig.h")
[ -n "$caption" ] || { echo "configure $build first: no caption in its generated header" >&2; exit 1; }
# shellcheck source=../tests/x11/user.sh
. "$here/../tests/x11/user.sh" "$build/src/app/prismora" "$caption"

rss_mb() {
  awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$program_pid/status"
}

start_x "${SIZE:-3840x2160}"
start_program
sleep 3
echo "resident at start: $(rss_mb) MB"

read -r -a extensions <<<"${FORMATS:-bmp gif jpeg tiff png}"
for i in $(seq "$saves"); do
  name="$WORK_DIR/shot-$i.${extensions[$((i % ${#extensions[@]}))]}"
  key F4
  expect_save_dialog "save $i"
  xdotool type --delay 5 "$name"
  key Return
  expect_no_save_dialog "save $i"
  wait_for 300 test -s "$name" || fail "save $i: no $name"
done
# The last save's file is in place; its encoding may still be tidying up.
sleep 1
echo "resident after $saves saves: $(rss_mb) MB"
sleep 5
echo "resident 5 s later: $(rss_mb) MB"
