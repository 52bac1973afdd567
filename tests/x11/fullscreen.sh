#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# --full-screen in a real X server with a window manager: the window covers the whole screen
# without frame or menu bar, the keys and the menus' shortcuts work as in the window, a restart
# keeps it full screen, and Escape brings back the maximised window with its menu bar. The
# toolkit's -name reaches the window's class.
set -uo pipefail
# shellcheck source=user.sh
. "$(dirname "$0")/user.sh"
start_x 1280x800
program_args=(--full-screen --background black --speed 05 -name=rosettes)
start_program

# Whether the share of black pixels along the top of the screen, where a frame and a menu bar
# would be, holds to the comparison $1 (">0.95"); a rosette, centred, hardly reaches there.
top_black() {
  [ "$(import -window root png:- 2>/dev/null | convert - -crop 400x20+0+0 +repage \
    -fill white +opaque black -format "%[fx:(1-mean)$1]" info:)" = 1 ]
}
# The share of the top left strip in the menu bar's light neutral greys. Full screen, the strip
# shows the picture: the black background and a rosette's lines, whose colours are random (a
# grown rosette may cover much of the strip, so its share of black tells nothing). The window's
# frame is ruled out by its geometry (covers_screen).
top_grey() {
  import -window root png:- 2>/dev/null | convert - -crop 400x20+0+0 +repage -depth 8 txt:- |
    awk 'match($0, /: \([0-9]+,[0-9]+,[0-9]+/) {
           split(substr($0, RSTART + 3, RLENGTH - 3), c, ","); n++
           if (c[1] == c[2] && c[2] == c[3] && c[1] > 191 && c[1] < 253) grey++
         }
         END { printf "%.3f\n", n ? grey / n : 1 }'
}
no_menu_bar_on_top() { awk -v grey="$(top_grey)" 'BEGIN { exit !(grey < 0.2) }'; }
# Whether the mean brightness (0..1) of the top left corner, which shows the background, holds to
# the comparison $1.
corner() {
  [ "$(import -window root png:- 2>/dev/null | convert - -crop 100x20+0+0 +repage \
    -colorspace gray -format "%[fx:mean$1]" info:)" = 1 ]
}
covers_screen() {
  local state
  eval "$(xdotool getwindowgeometry --shell "$main_window")"
  state=$(xprop -id "$main_window" _NET_WM_STATE)
  [ "$X$Y ${WIDTH}x$HEIGHT" = "00 1280x800" ] && [[ $state == *_NET_WM_STATE_FULLSCREEN* ]]
}
expect_full_screen() {
  wait_for 50 covers_screen || fail "$1: the window is ${WIDTH}x$HEIGHT at $X,$Y: $(xprop -id "$main_window" _NET_WM_STATE)"
  wait_for 30 no_menu_bar_on_top || fail "$1: a menu bar along the top ($(top_grey) of it grey)"
  echo "ok: $1: full screen, no frame or menu bar"
}

expect_full_screen "--full-screen"
[[ $(xprop -id "$main_window" WM_CLASS) == *'"rosettes"'* ]] ||
  fail "-name=rosettes is not the window's instance: $(xprop -id "$main_window" WM_CLASS)"
echo "ok: -name=rosettes names the window's instance"

expect_picture moving "the animation runs full screen"
key F2
expect_picture still "F2 (Freeze) works with the menu bar hidden"
key F1
expect_picture moving "F1 (Enable) resumes"
key a
expect_picture still "a letter pauses"
key Down
expect_picture moving "Down resumes"
key F8
wait_for 50 corner ">0.9" || fail "F8 (White) did not whiten the background"
key F9
wait_for 50 corner "<0.1" || fail "F9 (Black) did not blacken the background"
echo "ok: F8 and F9 set the background"
# Frozen, the picture changes only when the restart clears it and draws a new figure: that
# change shows the restart has come, and full screen is checked after it.
key F2
expect_picture still "F2 freezes full screen"
frozen=$(screen_hash)
screen_changed() { [ "$(screen_hash)" != "$frozen" ]; }
key F6
wait_for 50 screen_changed || fail "F6 (Reset) did not restart the figure"
expect_full_screen "F6 (Reset) restarts"
expect_picture moving "the restarted figure grows"

key Escape
maximised_with_menu() {
  local state
  state=$(xprop -id "$main_window" _NET_WM_STATE)
  [[ $state == *MAXIMIZED_VERT* && $state != *FULLSCREEN* ]] &&
    top_black "<0.6"
}
wait_for 50 maximised_with_menu ||
  fail "Escape: not maximised with a menu bar: $(xprop -id "$main_window" _NET_WM_STATE)"
echo "ok: Escape brings back the maximised window with its menu bar"
expect_picture moving "the animation goes on after Escape"
[ -n "${SCREENSHOT:-}" ] && import -window root "$SCREENSHOT"
expect_enter_ends_program
