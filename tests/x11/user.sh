# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# shellcheck shell=bash

# Shared by the X-server tests of the menus and keys: the program under test started in a sandbox
# home on the display of lib.sh, keys pressed as a user would, screenshots and their checks.
# Source it with the program as $1 and its window's caption as $2 (the build's, which CMake
# passes), then call start_x and start_program.

program=${1:?usage: $0 path/to/prismora CAPTION} caption=${2:?usage: $0 path/to/prismora CAPTION}

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# A failure shows what the program printed.
fail_details() {
  [ -s "$WORK_DIR/prismora.log" ] && sed 's/^/  program: /' "$WORK_DIR/prismora.log"
  return 0
}

# Starts the program with a home of its own and waits until its window has the focus. The
# program's environment also gets the NAME=value settings in the array program_env, its command
# line the arguments in the array program_args.
program_env=()
program_args=()
start_program() {
  mkdir -p "$WORK_DIR/home"
  env HOME="$WORK_DIR/home" XDG_CONFIG_HOME="$WORK_DIR/home/.config" "${program_env[@]}" \
    "$program" "${program_args[@]}" >"$WORK_DIR/prismora.log" 2>&1 &
  program_pid=$!
  STARTED_PIDS+=("$program_pid")
  wait_for 150 xdotool search --onlyvisible --name "^$caption\$" || fail "no program window"
  main_window=$(xdotool search --onlyvisible --name "^$caption\$" | head -n 1)
  focus_main
  wait_for 100 shows_rosette || fail "no rosette on screen"
}

focus_main() {
  xdotool windowactivate --sync "$main_window" 2>/dev/null ||
    xdotool windowfocus --sync "$main_window"
}

key() {
  xdotool key --delay 80 "$@"
  sleep 0.3
}

expect_save_dialog() {
  wait_for 100 xdotool search --onlyvisible --name '^Save Picture$' ||
    fail "$1 opened no save dialog"
}

expect_no_save_dialog() {
  wait_for 50 sh -c "! xdotool search --onlyvisible --name '^Save Picture\$'" ||
    fail "$1 did not close the save dialog"
}

# A fingerprint of the whole screen.
screen_hash() {
  import -window root -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}

# Asserts that the picture stands still ($1 = still) or moves ($1 = moving) over a second.
# A paused picture must stand still for a whole second; on a busy machine the key may be
# handled a little late, so it gets three chances to settle.
expect_picture() {
  local first second try
  for try in 1 2 3; do
    first=$(screen_hash)
    sleep 1
    second=$(screen_hash)
    [ "$1" = still ] && [ "$first" != "$second" ] && continue
    break
  done
  case $1 in
  still) [ "$first" = "$second" ] || fail "$2: the picture moved" ;;
  moving) [ "$first" != "$second" ] || fail "$2: the picture stood still" ;;
  esac
  echo "ok: $2"
}

# The lowest and highest channel value (0..255) in a part of the picture below the menu bar.
screen_range() {
  import -window root "$WORK_DIR/screen.png" 2>/dev/null
  convert "$WORK_DIR/screen.png" -crop 600x400+340+250 +repage \
    -format '%[fx:round(255*minima)] %[fx:round(255*maxima)]' info:
}

visible_windows() {
  xdotool search --onlyvisible --class prismora 2>/dev/null | wc -l
}

# Presses Enter and expects the program to end with exit status 0.
expect_enter_ends_program() {
  focus_main
  key Return
  wait_exit "$program_pid" 10
  [ "$EXIT_STATUS" = 0 ] || fail "after Enter the program's status is '$EXIT_STATUS'"
  echo "ok: Enter ends the program with status 0"
}
