#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# SIGTERM (what the desktop sends at logout) right after a save is confirmed: the program ends
# with status 0 once the picture is written in full. The screen is large, so the PNG is still
# being encoded when the signal arrives.
set -uo pipefail
. "$(dirname "$0")/user.sh"
start_x 3840x2160
start_program

saved=$WORK_DIR/saved.png
key F4
expect_save_dialog F4
xdotool type --delay 30 "$saved"
xdotool key Return
kill -TERM "$program_pid"
wait_exit "$program_pid" 30
[ "$EXIT_STATUS" = 0 ] || fail "after SIGTERM the program's status is '$EXIT_STATUS'"
[ -s "$saved" ] || fail "the confirmed save was lost"
# Decoded in full: a cut-off file fails here.
size=$(convert "$saved" -format '%w %h' info: 2>"$WORK_DIR/decode.log") ||
  fail "the saved picture does not decode: $(cat "$WORK_DIR/decode.log")"
[ -s "$WORK_DIR/decode.log" ] && fail "decoding the saved picture warns: $(cat "$WORK_DIR/decode.log")"
[ "${size% *}" = 3840 ] || fail "the saved picture is $size, not 3840 wide"
echo "ok: SIGTERM during a save ends the program with status 0 and a complete $size picture"
