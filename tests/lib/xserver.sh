# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# shellcheck shell=bash

# An X server with a window manager, in which the tests, the benchmarks and the tools run the
# program as a user does. Source it (it brings common.sh along), then call start_x.

# shellcheck source=common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# start_x [WIDTHxHEIGHT[xDEPTH]]: starts Xvfb with one screen of that size (1280x800 unless told)
# and depth (24 bits unless told) on a display it finds free, and openbox on it; returns once
# the window manager manages the display. Exports DISPLAY, X_SERVER_PID (the server's process) and XDG_RUNTIME_DIR (a folder
# in WORK_DIR, for the programs started there). Both processes are stopped on exit, or by
# stop_started. Fails, with what they printed, when either does not come up.
start_x() {
  local size=${1:-1280x800}
  require_tools Xvfb openbox xdpyinfo xprop
  start_x_server "$size"
  start_window_manager
  export XDG_RUNTIME_DIR="$WORK_DIR/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# Whether the server $1 still runs and answers on the display it named in $WORK_DIR/display.
x_server_answers() {
  local number
  number=$(cat "$WORK_DIR/display" 2>/dev/null) && [ -n "$number" ] &&
    kill -0 "$1" 2>/dev/null && DISPLAY=":$number" xdpyinfo >/dev/null 2>&1
}

# start_x_server SIZE [XVFB_ARGUMENT...]: starts Xvfb with screen 0 of SIZE (and the further
# screens or extensions the arguments add) on a free display and waits until it answers there.
# Xvfb picks the display itself (-displayfd) and names it only once it listens on it, so two
# tests starting at once, or a server of another session whose lock file this one cannot see,
# never share one. A server that ends before it answers is started again, twice at most.
start_x_server() {
  local try server screen=$1
  shift
  [[ $screen == *x*x* ]] || screen=${screen}x24
  for try in 1 2 3; do
    : >"$WORK_DIR/display"
    Xvfb -displayfd 3 -screen 0 "$screen" "$@" -nolisten tcp -noreset 3>"$WORK_DIR/display" \
      >>"$WORK_DIR/xvfb.log" 2>&1 &
    server=$!
    STARTED_PIDS+=("$server")
    if wait_while_running "$server" 100 x_server_answers "$server"; then
      DISPLAY=":$(cat "$WORK_DIR/display")"
      export DISPLAY X_SERVER_PID=$server
      return 0
    fi
    kill "$server" 2>/dev/null || true
    echo "Xvfb did not answer (try $try): $(tail -n 1 "$WORK_DIR/xvfb.log")" >&2
  done
  sed 's/^/  Xvfb: /' "$WORK_DIR/xvfb.log" >&2
  fail "no X server could be started"
}

# Whether a window manager has announced itself on the root window of $DISPLAY.
window_manager_announced() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

# Starts openbox on $DISPLAY and waits until it has announced itself on the root window: only
# then are new windows managed (maximised, focused). A window manager that ends before that is
# started again, twice at most.
start_window_manager() {
  local try wm
  for try in 1 2 3; do
    openbox >>"$WORK_DIR/openbox.log" 2>&1 &
    wm=$!
    STARTED_PIDS+=("$wm")
    wait_while_running "$wm" 200 window_manager_announced && return 0
    if kill -0 "$wm" 2>/dev/null; then break; fi
    echo "openbox ended before it managed the display (try $try): $(tail -n 1 "$WORK_DIR/openbox.log")" >&2
  done
  sed 's/^/  openbox: /' "$WORK_DIR/openbox.log" >&2
  sed 's/^/  Xvfb: /' "$WORK_DIR/xvfb.log" >&2
  fail "the window manager did not start"
}

# How many colours the screen shows (0 when it cannot be read), and whether they are as many as
# a rosette puts there.
screen_colours() {
  import -window root png:- 2>/dev/null | convert - -format %k info: 2>/dev/null || echo 0
}
shows_rosette() {
  [ "$(screen_colours)" -ge 20 ]
}
