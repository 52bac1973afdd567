#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The menus of the built program in a real X server, used with the keyboard as a user would:
# access letters, shortcuts, and saving through the real file dialog.
set -uo pipefail
# shellcheck source=user.sh
. "$(dirname "$0")/user.sh"
start_x 1280x800
start_program

key F2
expect_picture still "F2 freezes"

# Whether the program shows more windows than $1, or exactly $1.
windows_more_than() { [ "$(visible_windows)" -gt "$1" ]; }
windows_exactly() { [ "$(visible_windows)" -eq "$1" ]; }
# Whether the part of the picture below the menu bar has only channel values in the range $1.
screen_range_is() { [ "$(screen_range)" = "$1" ]; }

# An access letter opens its menu; the arrows and Enter pick an entry.
before=$(visible_windows)
key alt+b
wait_for 50 windows_more_than "$before" || fail "Alt+B opened no menu"
echo "ok: Alt+B opens the BackGround menu"
key Down Down Return
wait_for 50 windows_exactly "$before" || fail "the menu stayed open"
wait_for 50 screen_range_is "0 0" || fail "BackGround > Black left $(screen_range)"
echo "ok: BackGround > Black"

key F8
wait_for 50 screen_range_is "255 255" || fail "F8 left $(screen_range)"
echo "ok: F8 makes the background white"
key F1
expect_picture moving "F1 resumes"

# Save through the file dialog: a name with an extension, then one without.
key F4
expect_save_dialog F4
xdotool type --delay 30 "$WORK_DIR/saved.png"
key Return
wait_for 100 test -s "$WORK_DIR/saved.png" || fail "no saved.png"
[ "$(identify -format '%m %w' "$WORK_DIR/saved.png")" = "PNG 1280" ] ||
  fail "saved.png is $(identify -format '%m %wx%h' "$WORK_DIR/saved.png")"
echo "ok: saved a PNG through the dialog"

focus_main
key F4
expect_save_dialog F4
xdotool type --delay 30 "$WORK_DIR/plain"
key Return
# The dialog starts with the type of the last save, PNG.
wait_for 100 test -s "$WORK_DIR/plain.png" || fail "no plain.png: $(ls "$WORK_DIR")"
expect_image_format "$WORK_DIR/plain.png" PNG "plain.png is no PNG"
echo "ok: a name without extension gets the chosen type's"

# Rapid restarts go on while a dialog is open, without taking its place or its focus.
focus_main
key alt+r Return
key F4
expect_save_dialog F4
sleep 1.5
[ "$(xdotool getactivewindow getwindowname)" = "Save Picture" ] ||
  fail "a restart took the focus from the save dialog"
echo "ok: restarts leave the open dialog in front"
key Escape
expect_no_save_dialog Escape
expect_picture moving "the animation runs on after the dialog"

expect_enter_ends_program
