# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# shellcheck shell=bash

# A Wayland compositor without a screen: weston's headless backend, drawing with pixman (no GPU
# needed). Source it (it brings common.sh along), then call start_weston.

# shellcheck source=common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# start_weston WIDTHxHEIGHT CONFIG: starts weston with an output of that size and the weston.ini
# CONFIG, in a runtime folder of this script's own, with its debug protocol on (which
# weston-screenshooter needs to read the output); returns once its socket is there. Exports
# XDG_RUNTIME_DIR and sets WESTON_DISPLAY to the socket's name, for the clients' WAYLAND_DISPLAY.
# weston is stopped on exit; its log is $WORK_DIR/weston.log. Fails with that log when it ends
# or does not come up within ten seconds.
start_weston() {
  local size=$1 config=$2
  require_tools weston
  export XDG_RUNTIME_DIR=$WORK_DIR/runtime
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  WESTON_DISPLAY=prismora-test
  weston --backend=headless-backend.so --use-pixman --width="${size%x*}" --height="${size#*x}" \
    --socket="$WESTON_DISPLAY" --config="$config" --debug --log="$WORK_DIR/weston.log" \
    >/dev/null 2>&1 &
  STARTED_PIDS+=($!)
  if ! wait_while_running $! 100 test -S "$XDG_RUNTIME_DIR/$WESTON_DISPLAY"; then
    sed 's/^/  weston: /' "$WORK_DIR/weston.log" >&2
    fail "weston did not start"
  fi
}
