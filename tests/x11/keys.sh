#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The keys of the built program in a real X server, pressed as a user would: a key pauses,
# Down resumes, Left saves, Enter ends the program.
set -uo pipefail
# shellcheck source=user.sh
. "$(dirname "$0")/user.sh"
start_x 1280x800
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
expect_save_dialog Left
key Escape
expect_no_save_dialog Escape
focus_main
expect_picture moving "Left leaves the animation running"
key space
expect_picture still "the space bar pauses"
kill -0 "$program_pid" 2>/dev/null || fail "the space bar ended the program"

expect_enter_ends_program
