#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Every command line the screensaver settings description can produce is one the program
# accepts: its command with each option's arguments in turn, and with the last option of every
# list at once, runs in a window for a moment (rather than ending with status 2) and ends with
# status 0 on SIGTERM.
#
#   screensaver-settings.sh path/to/prismora path/to/prismora.xml
set -uo pipefail
program=${1:?usage: $0 path/to/prismora path/to/prismora.xml} description=${2:?}
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
/usr/bin/python3 -c 'import Xlib' 2>/dev/null ||
  fail "python3-xlib is not installed; scripts/install-deps.sh installs it"
start_x 640x480

# The description's command, then one line per option that passes arguments, then the last
# option of every list together.
/usr/bin/python3 - "$description" >"$WORK_DIR/lines" <<'PYTHON' || fail "cannot read $description"
import sys
import xml.etree.ElementTree as tree
root = tree.parse(sys.argv[1]).getroot()
print(root.find("command").get("arg"))
for option in root.iter("option"):
    if option.get("arg-set"):
        print(option.get("arg-set"))
print(" ".join(select.findall("option")[-1].get("arg-set", "") for select in root.iter("select")))
PYTHON
command=$(head -n 1 "$WORK_DIR/lines")
[ "$command" = --root ] || fail "the description's command is '$command', not --root"
[ "$(wc -l <"$WORK_DIR/lines")" -ge 10 ] || fail "the description offers almost no settings"

coproc HOST { /usr/bin/python3 "$(dirname "$0")/hostwindow.py" 160 120 000000; }
STARTED_PIDS+=("$HOST_PID")
read -r -t 10 host <&"${HOST[0]}" || fail "the helper made no window"

while read -r arguments; do
  # shellcheck disable=SC2086 # the arguments are split as the screensaver's shell splits them
  XSCREENSAVER_WINDOW=$host "$program" $command $arguments >"$WORK_DIR/log" 2>&1 &
  pid=$!
  sleep 0.3
  if kill -0 "$pid" 2>/dev/null; then
    wait_for 50 catches "$pid" 15
    kill -TERM "$pid"
    wait_exit "$pid" 5
    [ "$EXIT_STATUS" = 0 ] || report_failure "'$arguments': status $EXIT_STATUS after SIGTERM"
  else
    wait "$pid"
    report_failure "'$arguments' ended at once with status $?: $(cat "$WORK_DIR/log")"
  fi
done < <(tail -n +2 "$WORK_DIR/lines")
[ "$FAILURES" = 0 ] || fail "$FAILURES command line(s) of the description are refused"
echo "ok: all $(($(wc -l <"$WORK_DIR/lines") - 1)) command lines of the description are accepted"
