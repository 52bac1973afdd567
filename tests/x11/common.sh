# Shared by the X-server tests: a private Xvfb with a window manager, the program under test
# started in a sandbox home, screenshots and checks. Source it with the program as $1.
set -uo pipefail

program=${1:?usage: $0 path/to/prismora}
caption='prismora Ver. 2.2'

if ! command -v Xvfb >/dev/null; then
  echo "SKIP: Xvfb is not installed"
  exit 77
fi
for tool in openbox xdotool xprop import convert identify; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
background=()
cleanup() {
  for pid in "${background[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -f "$work/prismora.log" ] && sed 's/^/  program: /' "$work/prismora.log"
  exit 1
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

# Starts Xvfb on the first free display from PRISMORA_TEST_X_DISPLAY on, then openbox.
start_x() {
  local first=${PRISMORA_TEST_X_DISPLAY:-21} display pid
  for display in $(seq "$first" $((first + 20))); do
    [ -e "/tmp/.X$display-lock" ] && continue
    # The server writes its display number to the file once it accepts clients.
    rm -f "$work/ready"
    Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp -displayfd 3 3>"$work/ready" \
      >"$work/xvfb.log" 2>&1 &
    pid=$!
    if wait_for 50 sh -c "test -s '$work/ready' || ! kill -0 $pid" && kill -0 "$pid" 2>/dev/null; then
      background+=("$pid")
      export DISPLAY=":$display"
      openbox --sm-disable >"$work/openbox.log" 2>&1 &
      background+=("$!")
      wait_for 50 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
        fail "openbox did not start"
      return 0
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  fail "no free X display from :$first on"
}

# Starts the program with a home of its own and waits until its window has the focus.
start_program() {
  mkdir -p "$work/home" "$work/runtime"
  chmod 700 "$work/runtime"
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" \
    "$program" >"$work/prismora.log" 2>&1 &
  program_pid=$!
  background+=("$program_pid")
  wait_for 150 xdotool search --onlyvisible --name "^$caption\$" || fail "no program window"
  main_window=$(xdotool search --onlyvisible --name "^$caption\$" | head -n 1)
  focus_main
  sleep 1 # the first batches
}

focus_main() {
  xdotool windowactivate --sync "$main_window" 2>/dev/null || xdotool windowfocus --sync "$main_window"
}

key() {
  xdotool key --delay 80 "$@"
  sleep 0.3
}

# A fingerprint of the whole screen.
screen_hash() {
  import -window root -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}

# Asserts that the picture stands still ($1 = still) or moves ($1 = moving) over a second.
expect_picture() {
  local first second
  first=$(screen_hash)
  sleep 1
  second=$(screen_hash)
  case $1 in
  still) [ "$first" = "$second" ] || fail "$2: the picture moved" ;;
  moving) [ "$first" != "$second" ] || fail "$2: the picture stood still" ;;
  esac
  echo "ok: $2"
}

# The lowest and highest channel value (0..255) in a part of the screen below the menu bar.
screen_range() {
  import -window root "$work/screen.png" 2>/dev/null
  convert "$work/screen.png" -crop 600x400+340+250 +repage -format '%[fx:round(255*minima)] %[fx:round(255*maxima)]' info:
}

visible_windows() {
  xdotool search --onlyvisible --class prismora 2>/dev/null | wc -l
}

# Presses Enter and expects the program to end with exit status 0.
expect_enter_ends_program() {
  focus_main
  key Return
  wait_for 100 sh -c "! kill -0 $program_pid" || fail "Enter did not end the program"
  wait "$program_pid"
  local status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
  echo "ok: Enter ends the program with status 0"
}
