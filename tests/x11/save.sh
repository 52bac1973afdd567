#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Saving through the real file dialog in a real X server, with the keyboard as a user would: the
# proposed name, the naming rule, the question before replacing a file, a name that is too long,
# a save that fails, and after each the keyboard back in the main window without a click.
set -uo pipefail
# shellcheck source=user.sh
. "$(dirname "$0")/user.sh"
start_x 1280x800
start_program

windows_named() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l
}

# The main window is active again, and a key reaches it: a letter pauses the animation.
expect_focus_back() {
  wait_for 30 sh -c "[ \"\$(xdotool getactivewindow)\" = $main_window ]" ||
    fail "$1: the main window is not active again ($(xdotool getactivewindow getwindowname))"
  echo "ok: $1: the main window has the keyboard again"
}

# The proposed name, in the desktop's pictures folder (the home folder here), as the first type.
key F4
expect_save_dialog F4
key Return
expect_no_save_dialog "Return in the dialog"
wait_for 100 sh -c "ls '$WORK_DIR/home/'rosette-*.bmp" || fail "no rosette-*.bmp: $(ls "$WORK_DIR/home")"
proposed=$(basename "$(ls "$WORK_DIR/home/"rosette-*.bmp)")
[[ $proposed =~ ^rosette-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.bmp$ ]] ||
  fail "the proposed name is $proposed"
echo "ok: the dialog proposes $proposed"
expect_focus_back "a save"

# A name with a dot but no picture extension gets the type's; the next dialog starts in the
# folder of the last save.
key F4
expect_save_dialog F4
xdotool type --delay 20 "$WORK_DIR/Rosette v1.5"
key Return
wait_for 100 test -s "$WORK_DIR/Rosette v1.5.bmp" || fail "no 'Rosette v1.5.bmp': $(ls "$WORK_DIR")"
expect_image_format "$WORK_DIR/Rosette v1.5.bmp" BMP "'Rosette v1.5.bmp' is no BMP"
echo "ok: 'Rosette v1.5' is saved as 'Rosette v1.5.bmp'"
expect_focus_back "a save with a dotted name"

# The same name again: the dialog asks before replacing the file the name leads to, and after
# the answer the keyboard is back in the main window, every time.
for i in 1 2 3 4 5; do
  key F4
  expect_save_dialog F4
  xdotool type --delay 10 "Rosette v1.5"
  key Return
  wait_for_windows 50 "^Save Picture\$" 2 ||
    fail "no question before replacing 'Rosette v1.5.bmp' ($i)"
  [ "$i" = 1 ] && import -window root "$WORK_DIR/replace.png" 2>/dev/null
  key alt+y
  expect_no_save_dialog "the answer to the question"
  expect_focus_back "replacing the file ($i)"
done

# A name longer than the file system allows is explained, and the dialog stays open.
key F4
expect_save_dialog F4
xdotool type --delay 5 "$(printf 'n%.0s' $(seq 256))"
key Return
wait_for_windows 50 "^Save Picture\$" 2 ||
  fail "a name of 256 bytes is refused without a message"
import -window root "$WORK_DIR/toolong.png" 2>/dev/null
key Return
wait_for_windows 30 "^Save Picture\$" 1 exactly ||
  fail "the message about the long name stayed open"
echo "ok: a name of 256 bytes is explained and the dialog stays open"
key Escape
expect_no_save_dialog Escape
expect_focus_back "a cancelled dialog"

# A pipe typed without an extension keeps its name: the dialog says it is a pipe and stays
# open, nothing reads a picture from it and no file is made beside it.
mkfifo "$WORK_DIR/mypipe"
key F4
expect_save_dialog F4
xdotool type --delay 10 "$WORK_DIR/mypipe"
key Return
wait_for_windows 50 "^Save Picture\$" 2 || fail "a pipe's name is taken without a message"
key Return
wait_for_windows 30 "^Save Picture\$" 1 exactly || fail "the message about the pipe stayed open"
key Escape
expect_no_save_dialog Escape
if ! { [ -p "$WORK_DIR/mypipe" ] && ! ls "$WORK_DIR"/mypipe.* >/dev/null 2>&1; }; then
  fail "a file was made beside the pipe: $(ls "$WORK_DIR")"
fi
kill -0 "$program_pid" || fail "the program ended at a pipe's name"
echo "ok: a pipe named without extension is refused in the dialog, and nothing is made beside it"
expect_focus_back "the message about a pipe"

# A save that fails says so; once the message is closed the keyboard is back too.
key F4
expect_save_dialog F4
xdotool type --delay 10 "$WORK_DIR/missing/picture.png"
key Return
expect_no_save_dialog "a save that will fail"
wait_for_windows 100 "^$caption\$" 2 ||
  fail "a failed save showed no message"
import -window root "$WORK_DIR/failed.png" 2>/dev/null
key Return
wait_for_windows 30 "^$caption\$" 1 exactly ||
  fail "the failure message stayed open"
expect_focus_back "the failure message"
[ -n "${PRISMORA_SHOTS:-}" ] && cp "$WORK_DIR"/*.png "$PRISMORA_SHOTS/" 2>/dev/null

key a
expect_picture still "a key after the dialogs reaches the main window"
expect_enter_ends_program
