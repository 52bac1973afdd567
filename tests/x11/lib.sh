# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# shellcheck shell=bash

# Shared by the tests that run the built program in a real X server: the server with its window
# manager (tests/lib/xserver.sh), and the helpers that read the screen. Source it, then call
# start_x WIDTHxHEIGHT. The tools are part of the test setup (scripts/install-deps.sh installs
# them): a missing one fails the test.

# shellcheck source=../lib/xserver.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/xserver.sh"
require_tools Xvfb openbox xdotool wmctrl xdpyinfo xprop xwininfo import convert compare identify

# Waits up to $1 tenths of a second until the visible windows titled $2 (a pattern) number at
# least $3, or exactly $3 when $4 is "exactly".
wait_for_windows() {
  local tenths=$1 title=$2 count=$3 test=-ge
  [ "${4:-}" = exactly ] && test=-eq
  wait_for "$tenths" sh -c "[ \$(xdotool search --onlyvisible --name '$title' | wc -l) $test $count ]"
}

# Checks that $1 is an image file in format $2 (BMP, PNG ...); fails with $3 otherwise.
expect_image_format() {
  case $(identify -format '%m' "$1" 2>/dev/null) in
  "$2"*) ;;
  *) fail "$3" ;;
  esac
}
