#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The screensaver mode on battery, with stand-in power services on private buses: with
# --on-battery pause the picture stops changing once the power service says the battery
# discharges, and changes again back on mains. A power service that never answers, and no
# system bus at all, count as mains: the picture changes from the start.
set -uo pipefail
program=${1:?usage: $0 path/to/prismora}
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
# shellcheck source=../lib/powerservices.sh
. "$(dirname "$0")/../lib/powerservices.sh"
/usr/bin/python3 -c 'import Xlib' 2>/dev/null ||
  fail "python3-xlib is not installed; scripts/install-deps.sh installs it"
start_x 640x480
start_power_buses

coproc HOST { /usr/bin/python3 "$(dirname "$0")/hostwindow.py" 400 300 000000; }
STARTED_PIDS+=("$!")
read -r -t 10 host <&"${HOST[0]}" || fail "the helper made no window"

fail_details() { sed 's/^/  program: /' "$WORK_DIR/prismora.log"; }

start_hosted() {
  "$program" -window-id "$host" "$@" >"$WORK_DIR/prismora.log" 2>&1 &
  program_pid=$!
  STARTED_PIDS+=("$program_pid")
}

grab() { import -window "$host" "$WORK_DIR/$1.rgb" 2>/dev/null; }
# Whether the picture changes within half a second, or stays the same for one.
changes() { grab a && sleep 0.5 && grab b && ! cmp -s "$WORK_DIR/a.rgb" "$WORK_DIR/b.rgb"; }
stays() { grab a && sleep 1 && grab b && cmp -s "$WORK_DIR/a.rgb" "$WORK_DIR/b.rgb"; }

start_power_service system State=4
start_hosted --on-battery pause
wait_for 100 changes || fail "on mains the picture does not change"
echo "ok: on mains the picture changes"
power_set system State=2
wait_for 50 stays || fail "on battery with --on-battery pause the picture goes on changing"
grab still
sleep 1
grab later
cmp -s "$WORK_DIR/still.rgb" "$WORK_DIR/later.rgb" || fail "on battery the picture changed again"
echo "ok: on battery the picture stays as it was"
power_set system State=1
wait_for 50 changes || fail "back on mains the picture does not change again"
echo "ok: back on mains the picture changes again"
end_process "$program_pid"
kill "$power_service_pid"

start_power_service system --silent State=2
start_hosted --on-battery pause
wait_for 100 changes || fail "a silent power service holds the picture still"
echo "ok: a silent power service counts as mains"
end_process "$program_pid"

DBUS_SYSTEM_BUS_ADDRESS=unix:path=$WORK_DIR/no-bus start_hosted --on-battery pause
wait_for 100 changes || fail "without a system bus the picture does not change"
echo "ok: without a system bus the picture changes"
end_process "$program_pid"
