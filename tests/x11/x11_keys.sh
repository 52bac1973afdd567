#!/usr/bin/env bash
# The keys of the built program in a real X server, pressed as a user would.
source "$(dirname "$0")/common.sh"

start_x
start_program

expect_picture moving "the animation runs at start"
key a
expect_picture still "a letter pauses"
key Right
expect_picture still "Right does not resume"
key Down
expect_picture moving "Down resumes"
key Up
expect_picture still "Up pauses"
key Down
key Left
wait_for 100 xdotool search --onlyvisible --name '^Save Picture$' || fail "Left opened no save dialog"
key Escape
wait_for 50 sh -c "! xdotool search --onlyvisible --name '^Save Picture\$'" ||
  fail "Escape did not close the dialog"
focus_main
expect_picture moving "Left leaves the animation running"
key space
expect_picture still "the space bar pauses"
kill -0 "$program_pid" || fail "the space bar ended the program"

expect_enter_ends_program
