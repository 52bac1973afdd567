#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Keeping the screen awake, on a private session bus with a stand-in service that records the
# calls: full screen and animating, the program holds one request; freezing, pausing,
# minimising, Escape and the end give it back, resuming and coming back ask anew; the maximised
# window never asks. Once with the screensaver service, once with the desktop portal (which is
# then asked rather than the screensaver service), and once with neither, where nothing fails.
set -uo pipefail
# shellcheck source=user.sh
. "$(dirname "$0")/user.sh"
here=$(dirname "$0")
command -v dbus-daemon >/dev/null || fail "dbus-daemon is not installed (dbus)"
/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null || fail "python3-dbus or python3-gi is missing"
start_x 1280x800

# A session bus of this test's own.
start_bus() {
  local out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "no session bus"
  export DBUS_SESSION_BUS_ADDRESS=${out%%$'\n'*}
  STARTED_PIDS+=("${out##*$'\n'}")
}

# Starts the stand-in for $1 (screensaver or portal), recording into $WORK_DIR/calls.
start_service() {
  : >"$WORK_DIR/calls"
  : >"$WORK_DIR/service.out"
  /usr/bin/python3 "$here/screenawake-service.py" "$1" "$WORK_DIR/calls" >"$WORK_DIR/service.out" 2>&1 &
  STARTED_PIDS+=($!)
  wait_for 100 grep -q ready "$WORK_DIR/service.out" || fail "the stand-in $1 did not start: $(cat "$WORK_DIR/service.out")"
}

calls() { paste -sd, "$WORK_DIR/calls"; }
# Waits until the calls recorded so far are exactly $1 (comma-separated).
expect_calls() {
  wait_for 30 sh -c "[ \"\$(paste -sd, '$WORK_DIR/calls')\" = '$1' ]" ||
    fail "$2: the calls are '$(calls)', not '$1'"
  echo "ok: $2: $1"
}
# Nothing more is asked or given back for a while.
expect_no_more_calls() {
  local before
  before=$(calls)
  sleep 1.5
  [ "$(calls)" = "$before" ] || fail "$1: more calls: '$(calls)' after '$before'"
  echo "ok: $1: no call"
}

start_bus
start_service screensaver
program_args=(--background black)
start_program
expect_no_more_calls "the animation runs in the maximised window"
expect_enter_ends_program

program_args=(--full-screen --background black)
start_program
expect_calls "Inhibit 1" "full screen and animating"
key F2
expect_calls "Inhibit 1,UnInhibit 1" "F2 freezes"
key F1
expect_calls "Inhibit 1,UnInhibit 1,Inhibit 2" "F1 resumes"
key Up
expect_calls "Inhibit 1,UnInhibit 1,Inhibit 2,UnInhibit 2" "Up pauses"
key Down
expect_calls "Inhibit 1,UnInhibit 1,Inhibit 2,UnInhibit 2,Inhibit 3" "Down resumes"
xdotool windowminimize --sync "$main_window"
expect_calls "Inhibit 1,UnInhibit 1,Inhibit 2,UnInhibit 2,Inhibit 3,UnInhibit 3" "minimised"
focus_main
expect_calls "Inhibit 1,UnInhibit 1,Inhibit 2,UnInhibit 2,Inhibit 3,UnInhibit 3,Inhibit 4" \
  "shown again"
key Escape
expect_calls "Inhibit 1,UnInhibit 1,Inhibit 2,UnInhibit 2,Inhibit 3,UnInhibit 3,Inhibit 4,UnInhibit 4" \
  "Escape leaves full screen"
expect_no_more_calls "animating in the maximised window after Escape"
expect_enter_ends_program

: >"$WORK_DIR/calls"
start_program
expect_calls "Inhibit 5" "full screen again"
expect_no_more_calls "the steps of the animation"
expect_enter_ends_program
expect_calls "Inhibit 5,UnInhibit 5" "the end of the program"

# With the portal there, the portal is asked: the screensaver's stand-in still runs and records
# into the same file, so a call to it would show in the sequence.
start_service portal
start_program
expect_calls "Inhibit 1" "the portal, full screen"
key F2
expect_calls "Inhibit 1,UnInhibit 1" "the portal, F2 freezes"
key F1
expect_calls "Inhibit 1,UnInhibit 1,Inhibit 2" "the portal, F1 resumes"
expect_enter_ends_program
expect_calls "Inhibit 1,UnInhibit 1,Inhibit 2,UnInhibit 2" "the portal, the end"

# Neither service: the program runs full screen, freezes and ends as ever, and says nothing.
start_bus
start_program
key F2
key F1
expect_picture moving "no service: full screen animates"
expect_enter_ends_program
grep -i "dbus\|inhibit" "$WORK_DIR/prismora.log" && fail "no service: the program complained"
echo "ok: no service: nothing said"
