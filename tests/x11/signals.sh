#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# SIGTERM (what the desktop sends at logout) once a confirmed save has begun: the program ends
# with status 0 once the picture is written in full. The screen is large, so the PNG is still
# being encoded when the signal arrives.
set -uo pipefail
# shellcheck source=user.sh
. "$(dirname "$0")/user.sh"
start_x 3840x2160
start_program

saved=$WORK_DIR/saved.png
# Whether the confirmed save has begun: the program holds a file open in the folder it saves
# into (the unnamed temporary file shows as "#<number>", a named one as ".prismora-..."), or the
# picture is already in place.
save_begun() {
  local fd
  [ -s "$saved" ] && return 0
  for fd in "/proc/$program_pid/fd/"*; do
    case $(readlink "$fd" 2>/dev/null) in
    "$WORK_DIR/#"* | "$WORK_DIR/.prismora-"*) return 0 ;;
    esac
  done
  return 1
}

key F4
expect_save_dialog F4
xdotool type --delay 30 "$saved"
xdotool key Return
wait_for 100 save_begun || fail "the confirmed save did not begin"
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
