# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# shellcheck shell=bash

# A sway session for the tests: sway headless (wlroots' headless backend, drawing with pixman)
# with no bar, no wallpaper, no borders and no X server, run as the user nobody when the test
# runs as root (sway refuses root), with a /dev of its own in a private mount namespace (the
# machine's /dev may be closed to other users). Source common.sh first, then this file.
#
#   start_sway OUTPUTS [CONFIG_LINE...]
#
# starts it with OUTPUTS outputs (HEADLESS-1, HEADLESS-2...) of 1280x720 side by side, and the
# config lines given. It sets SWAY_USER_DIR (a folder the user may read: copy programs there),
# SWAY_PID, and SESSION: the command prefix that runs what follows as the user, in the session's
# environment (WAYLAND_DISPLAY, SWAYSOCK).

require_tools sway swaymsg grim jq setpriv unshare

start_sway() {
  local outputs=$1 i
  shift
  SWAY_USER_DIR=$WORK_DIR/user
  local runtime=$SWAY_USER_DIR/runtime
  session_user_dir "$SWAY_USER_DIR"
  {
    for ((i = 1; i <= outputs; i++)); do
      echo "output HEADLESS-$i mode 1280x720 position $(((i - 1) * 1280)) 0"
    done
    echo "default_border none"
    echo "default_floating_border none"
    echo "xwayland disable"
    printf '%s\n' "$@"
  } >"$SWAY_USER_DIR/config"

  # A desktop session's UTF-8 locale: without it the toolkit warns at every start.
  local as_user=(env -i HOME="$SWAY_USER_DIR/home" XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin
    LANG=C.UTF-8)
  if [ "$(id -u)" = 0 ]; then
    chown -R nobody:nogroup "$SWAY_USER_DIR/home" "$runtime"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${as_user[@]}")
    private_dev_prefix
    as_user=("${PRIVATE_DEV[@]}" "${as_user[@]}")
  fi
  "${as_user[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS="$outputs" \
    WLR_LIBINPUT_NO_DEVICES=1 sway --config "$SWAY_USER_DIR/config" >"$WORK_DIR/sway.log" 2>&1 &
  SWAY_PID=$!
  STARTED_PIDS+=("$SWAY_PID")

  # sway names its sockets itself: the clients' one (wayland-N) and its command socket.
  local wayland_socket sway_socket
  sockets_up() {
    wayland_socket=$(cd "$runtime" && find . -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -n 1)
    sway_socket=$(find "$runtime" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n 1)
    [ -n "$wayland_socket" ] && [ -n "$sway_socket" ]
  }
  wait_while_running "$SWAY_PID" 100 sockets_up || fail "sway did not start"
  sockets_up
  SESSION=("${as_user[@]}" WAYLAND_DISPLAY="$wayland_socket" SWAYSOCK="$sway_socket")
  wait_while_running "$SWAY_PID" 100 "${SESSION[@]}" swaymsg -t get_outputs ||
    fail "sway does not answer swaymsg"
}

# sway_outputs: each output of the session, one a line: NAME WxH+X+Y SCALE.
sway_outputs() {
  "${SESSION[@]}" swaymsg -r -t get_outputs |
    jq -r '.[] | "\(.name) \(.rect.width)x\(.rect.height)+\(.rect.x)+\(.rect.y) \(.scale)"'
}

# fail_details, as common.sh's fail calls it: the end of the program's log, the end of sway's, and the last
# screenshot ($WORK_DIR/shot.png) kept as $TMPDIR/prismora-$SWAY_TEST-failure.png.
fail_details() {
  local kept=${TMPDIR:-/tmp}/prismora-${SWAY_TEST:-sway}-failure.png
  [ -s "$WORK_DIR/prismora.log" ] && tail -n 40 "$WORK_DIR/prismora.log" | sed 's/^/  program: /'

  [ -s "$WORK_DIR/sway.log" ] && tail -n 30 "$WORK_DIR/sway.log" | sed 's/^/  sway: /'
  [ -f "$WORK_DIR/shot.png" ] && cp "$WORK_DIR/shot.png" "$kept" && echo "  last screenshot: $kept"
  return 0
}
