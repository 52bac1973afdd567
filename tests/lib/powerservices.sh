# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# shellcheck shell=bash

# Private buses standing for the system bus and a session bus, and stand-ins on them for the
# services that say whether the system saves power (tests/power/power-services.py). Source it
# (it brings common.sh along), then call start_power_buses and start_power_service.

# shellcheck source=common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
POWER_SERVICES=$(dirname "${BASH_SOURCE[0]}")/../power/power-services.py

# start_power_buses: starts the two buses and names them in DBUS_SYSTEM_BUS_ADDRESS and
# DBUS_SESSION_BUS_ADDRESS; no service on them starts on demand.
start_power_buses() {
  local variable out
  require_tools dbus-daemon
  /usr/bin/python3 -c 'import dbus, gi' 2>/dev/null ||
    fail "python3-dbus or python3-gi is missing; scripts/install-deps.sh installs them"
  for variable in DBUS_SYSTEM_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS; do
    out=$(dbus-daemon --config-file="$(dirname "$POWER_SERVICES")/bus.conf" --fork \
      --print-address=1 --print-pid=1 2>/dev/null) || fail "no private bus"
    export "$variable=${out%%$'\n'*}"
    STARTED_PIDS+=("${out##*$'\n'}")
  done
}

# start_power_service system|session [ARGUMENT...]: starts the stand-in for that bus with the
# arguments (PROPERTY=VALUE, --silent...) and waits until it owns its names. It reads its
# changes from a pipe that power_set writes. Sets power_service_pid.
start_power_service() {
  local bus=$1 pipe=$WORK_DIR/power-$1.in
  shift
  rm -f "$pipe"
  mkfifo "$pipe"
  /usr/bin/python3 "$POWER_SERVICES" "$bus" "$@" <>"$pipe" >"$WORK_DIR/power-$bus.out" 2>&1 &
  power_service_pid=$!
  STARTED_PIDS+=("$power_service_pid")
  wait_for 100 grep -q ready "$WORK_DIR/power-$bus.out" ||
    fail "the stand-in power services did not start: $(cat "$WORK_DIR/power-$bus.out")"
}

# power_set system|session PROPERTY=VALUE: the stand-in on that bus changes the property and
# says so on the bus.
power_set() {
  echo "$2" >"$WORK_DIR/power-$1.in"
}
