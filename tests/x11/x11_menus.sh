#!/usr/bin/env bash
# The menus of the built program in a real X server, used with the keyboard as a user would.
source "$(dirname "$0")/common.sh"

start_x
start_program

key F2
expect_picture still "F2 freezes"

# An access letter opens its menu; the arrows and Enter pick an entry.
before=$(visible_windows)
key alt+b
[ "$(visible_windows)" -gt "$before" ] || fail "Alt+B opened no menu"
echo "ok: Alt+B opens the BackGround menu"
key Down Down Return
[ "$(visible_windows)" -eq "$before" ] || fail "the menu stayed open"
[ "$(screen_range)" = "0 0" ] || fail "BackGround > Black left $(screen_range)"
echo "ok: BackGround > Black"

key F8
[ "$(screen_range)" = "255 255" ] || fail "F8 left $(screen_range)"
echo "ok: F8 makes the background white"
key F1
expect_picture moving "F1 resumes"

# Save through the file dialog: one name with an extension, one without.
key F4
wait_for 100 xdotool search --onlyvisible --name '^Save Picture$' || fail "F4 opened no save dialog"
xdotool type --delay 30 "$work/saved.png"
key Return
wait_for 100 test -s "$work/saved.png" || fail "no saved.png"
[ "$(identify -format '%m %w' "$work/saved.png")" = "PNG 1280" ] ||
  fail "saved.png is $(identify -format '%m %wx%h' "$work/saved.png")"
echo "ok: saved a PNG through the dialog"

focus_main
key F4
wait_for 100 xdotool search --onlyvisible --name '^Save Picture$' || fail "F4 opened no save dialog"
xdotool type --delay 30 "$work/plain"
key Return
wait_for 100 test -s "$work/plain.bmp" || fail "no plain.bmp: $(ls "$work")"
case $(identify -format '%m' "$work/plain.bmp") in
BMP*) ;;
*) fail "plain.bmp is no BMP" ;;
esac
echo "ok: a name without extension gets the chosen type's"

# Rapid restarts keep going while a dialog is open, without taking its place or focus.
focus_main
key alt+r Return
key F4
wait_for 100 xdotool search --onlyvisible --name '^Save Picture$' || fail "F4 opened no save dialog"
sleep 1.5
[ "$(xdotool getactivewindow getwindowname)" = "Save Picture" ] ||
  fail "the restart took the focus from the save dialog"
echo "ok: restarts leave the open dialog in front"
key Escape
wait_for 50 sh -c "! xdotool search --onlyvisible --name '^Save Picture\$'" ||
  fail "Escape did not close the dialog"
expect_picture moving "the animation runs on after the dialog"

expect_enter_ends_program
