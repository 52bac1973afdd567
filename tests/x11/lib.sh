# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Shared by the tests that run the built program in a real X server: starts Xvfb with a window
# manager on a free display, and cleans up on exit. Source it, then call start_x WIDTHxHEIGHT.
# The tools are part of the test setup (scripts/install-deps.sh installs them): a missing one
# fails the test.

for tool in Xvfb openbox xdotool wmctrl xdpyinfo xprop xwininfo import convert compare identify; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is not installed; scripts/install-deps.sh installs it"
    exit 1
  fi
done

X_PIDS=()
WORK_DIR=$(mktemp -d)
cleanup() {
  for pid in "${X_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK_DIR"
}
trap cleanup EXIT

start_x() {
  local size=${1:-1280x800}
  local n up=
  for n in $(seq 60 99); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >"$WORK_DIR/xvfb.log" 2>&1 &
    local xvfb=$!
    for _ in $(seq 50); do
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then up=1; break; fi
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    # A server of another session (one with a /tmp of its own, so no lock file shows) may
    # answer on this display while ours gives up on it: the display is ours only if ours runs.
    if [ -n "$up" ]; then
      sleep 0.2
      kill -0 "$xvfb" 2>/dev/null || up=
    fi
    if [ -n "$up" ]; then
      X_PIDS+=("$xvfb")
      break
    fi
    # Another server took this display first: try the next one.
    kill "$xvfb" 2>/dev/null || true
  done
  [ -n "$up" ] || fail "no X server could be started"
  export DISPLAY=":$n"
  start_window_manager
  export XDG_RUNTIME_DIR="$WORK_DIR/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
}

# Starts openbox on $DISPLAY and waits until it has announced itself on the root window. A
# window manager that ends before that is started again, twice at most; when none comes up, the
# test fails with what the window manager and the X server printed.
start_window_manager() {
  local try wm
  for try in 1 2 3; do
    openbox >>"$WORK_DIR/openbox.log" 2>&1 &
    wm=$!
    X_PIDS+=("$wm")
    for _ in $(seq 200); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$wm" 2>/dev/null; then break; fi
    echo "openbox ended before it managed the display (try $try); starting it again"
  done
  sed 's/^/  openbox: /' "$WORK_DIR/openbox.log"
  sed 's/^/  Xvfb: /' "$WORK_DIR/xvfb.log"
  fail "the window manager did not start"
}

# Waits up to $1 tenths of a second for the command that follows to succeed.
wait_for() {
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to $1 tenths of a second until the visible windows titled $2 (a pattern) number at
# least $3, or exactly $3 when $4 is "exactly".
wait_for_windows() {
  local tenths=$1 title=$2 count=$3 test=-ge
  [ "${4:-}" = exactly ] && test=-eq
  wait_for "$tenths" sh -c "[ \$(xdotool search --onlyvisible --name '$title' | wc -l) $test $count ]"
}

# Checks that $1 is an image file in format $2 (BMP, PNG ...); fails with $3 otherwise.
expect_image_format() {
  case $(identify -format '%m' "$1" 2>/dev/null) in
  "$2"*) ;;
  *) fail "$3" ;;
  esac
}

# Waits for the process to end, up to $2 seconds; sets EXIT_STATUS to its exit status, or to
# "running" when it has not ended.
wait_exit() {
  local pid=$1 seconds=${2:-5} i
  EXIT_STATUS=running
  for i in $(seq $((seconds * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      EXIT_STATUS=$?
      return
    fi
    sleep 0.1
  done
}

fail() {
  echo "FAIL: $*"
  exit 1
}
