#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Keeping the screen awake, on a private session bus with a stand-in service that records the
# calls: full screen and animating, the program holds one request; freezing, pausing,
# minimising, another virtual desktop, Escape and the end give it back, resuming and coming back
# ask anew; the maximised window never asks. Once with the screensaver service, once with the
# desktop portal (which is then asked rather than the screensaver service), and once with
# neither, where nothing fails. Then services that answer late, never or with an error, that
# appear after the start or start again: the next one is asked within a second or two, the end
# waits for none of them, and a cookie goes back only to the instance that gave it.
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

# start_service KIND [LOG [OPTION...]]: starts the stand-in for KIND (screensaver or portal),
# recording into $WORK_DIR/LOG (calls unless told), emptied first; the options go to the
# stand-in. Sets service_pid.
start_service() {
  local kind=$1 log=$WORK_DIR/${2:-calls}
  shift $(($# < 2 ? $# : 2))
  : >"$log"
  : >"$WORK_DIR/service.out"
  /usr/bin/python3 "$here/screenawake-service.py" "$kind" "$log" "$@" >"$WORK_DIR/service.out" 2>&1 &
  service_pid=$!
  STARTED_PIDS+=("$service_pid")
  wait_for 100 grep -q ready "$WORK_DIR/service.out" || fail "the stand-in $kind did not start: $(cat "$WORK_DIR/service.out")"
}

# calls [LOG]: the calls recorded in LOG (calls unless told), comma-separated.
calls() { paste -sd, "$WORK_DIR/${1:-calls}"; }
# expect_calls CALLS WHAT [LOG]: waits until the calls recorded so far are exactly CALLS
# (comma-separated).
expect_calls() {
  local log=${3:-calls}
  wait_for 30 sh -c "[ \"\$(paste -sd, '$WORK_DIR/$log')\" = '$1' ]" ||
    fail "$2: the calls are '$(calls "$log")', not '$1'"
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

# ends_at_once Return|TERM WHAT: Enter, or SIGTERM, ends the program with status 0 within two
# seconds: at once for a user, with room for a machine busy with other work (waiting on a silent
# service would take 25).
ends_at_once() {
  if [ "$1" = TERM ]; then kill -TERM "$program_pid"; else
    focus_main
    xdotool key "$1"
  fi
  wait_exit "$program_pid" 2
  [ "$EXIT_STATUS" = 0 ] || fail "$2: two seconds after $1 the program's status is '$EXIT_STATUS'"
  echo "ok: $2: $1 ends the program at once"
}

program_args=(--full-screen --background black)

# A portal that never answers holds up neither the screensaver service nor the end.
start_bus
start_service portal portal --answer never
start_service screensaver
start_program
expect_calls "Inhibit 1" "a silent portal is asked" portal
expect_calls "Inhibit 1" "a silent portal: the screensaver service is asked soon after"
ends_at_once Return "a silent portal"
expect_calls "Inhibit 1,UnInhibit 1" "a silent portal: the end gives the screensaver's back"

# Neither answers: the end is as prompt as with no service, by Enter and by SIGTERM.
start_bus
start_service portal portal --answer never
start_service screensaver calls --answer never
start_program
expect_calls "Inhibit 1" "a silent screensaver service is asked after a silent portal"
ends_at_once Return "both silent"
start_program
expect_calls "Inhibit 1,Inhibit 2" "both silent: the portal is asked again" portal
ends_at_once TERM "both silent"

# A portal that answers late: the screensaver service is asked meanwhile and holds; the portal's
# late grant is given back as it comes.
start_bus
start_service portal portal --answer late
start_service screensaver
start_program
expect_calls "Inhibit 1" "a late portal: the screensaver service is asked meanwhile"
expect_calls "Inhibit 1,UnInhibit 1" "a late portal: its grant is given back as it comes" portal
key F2
expect_calls "Inhibit 1,UnInhibit 1" "a late portal: F2 gives the screensaver's back"
expect_enter_ends_program

# A refusing portal, and a screensaver service that appears only after the start, then starts
# again with cookie 1 held by another program: each instance is asked, and the cookie goes back
# only to the instance that gave it.
start_bus
start_service portal portal --answer error
start_program
expect_calls "Inhibit 1" "a refusing portal is asked" portal
start_service screensaver
expect_calls "Inhibit 1" "a screensaver service that appears after the start is asked"
kill "$service_pid"
wait "$service_pid" 2>/dev/null
start_service screensaver calls --first 2
expect_calls "Inhibit 2" "the service started again is asked anew"
key F2
expect_calls "Inhibit 2,UnInhibit 2" "F2 gives the new instance its own cookie back, not another's"
key F1
expect_calls "Inhibit 2,UnInhibit 2,Inhibit 3" "F1 resumes"

# Another virtual desktop unmaps the window: nobody sees it, so the screen may sleep.
wmctrl -s 1
expect_calls "Inhibit 2,UnInhibit 2,Inhibit 3,UnInhibit 3" "another virtual desktop"
wmctrl -s 0
expect_calls "Inhibit 2,UnInhibit 2,Inhibit 3,UnInhibit 3,Inhibit 4" "back on the program's desktop"
expect_enter_ends_program
expect_calls "Inhibit 2,UnInhibit 2,Inhibit 3,UnInhibit 3,Inhibit 4,UnInhibit 4" \
  "the end, after the restarts"
