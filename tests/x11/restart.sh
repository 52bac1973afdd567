#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Restarts of the built program under a real window manager, which maximises a window on its own
# time. Whether the window was maximised, restored to a small size or minimised, the new figure
# is drawn on the maximised window: on a black background its white spokes all leave the centre
# of the maximised picture and are 0.45 times its width or height long.
set -uo pipefail
# shellcheck source=user.sh
. "$(dirname "$0")/user.sh"
start_x 1280x800
start_program

# The window's inner area on the screen: sets WX, WY, WW and WH.
client_geometry() {
  local info
  info=$(xwininfo -id "$main_window")
  WX=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
  WY=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
  WW=$(awk '/^ *Width:/ {print $NF}' <<<"$info")
  WH=$(awk '/^ *Height:/ {print $NF}' <<<"$info")
}
is_maximised() {
  client_geometry
  [ "$WW" -ge 1270 ] && [ "$WH" -ge 700 ] && [ "$(xwininfo -id "$main_window" | awk '/Map State/ {print $NF}')" = IsViewable ]
}
is_small() {
  client_geometry
  [ "$WW" -le 500 ] && [ "$WH" -le 400 ]
}

restore_small() {
  wmctrl -i -r "$main_window" -b remove,maximized_vert,maximized_horz
  wait_for 50 sh -c "! xprop -id $main_window _NET_WM_STATE | grep -q MAXIMIZED" ||
    fail "the window manager did not restore the window"
  xdotool windowsize "$main_window" 480 360
  wait_for 50 is_small || fail "the window did not become small"
}

# Measures the white pixels of the window's picture from a screenshot: prints the height of the
# menu bar (the rows above the black picture at the window's right edge), the centre row of the
# spokes (the middle of the white in the centre column, where the spokes straight up and down
# run), the farthest white pixel's distance from the centre, the symmetry whose spokes the white
# pixels fit best, and how many do not fit it. The hidden button at the left edge is left out.
measure_spokes() {
  local menu
  client_geometry
  import -window root "$WORK_DIR/spokes.png" 2>/dev/null
  menu=$(convert "$WORK_DIR/spokes.png" -crop "1x80+$((WX + WW - 2))+$WY" +repage txt:- |
    awk -F'[,:]' 'NR > 1 && / #000000 / { print $2; exit }')
  convert "$WORK_DIR/spokes.png" -crop "${WW}x${WH}+${WX}+${WY}" +repage \
    -fill black +opaque white -transparent black sparse-color:- | tr ' ' '\n' |
    awk -F, -v w="$WW" -v menu="${menu:-0}" '
      BEGIN { n = 0 }
      NF >= 2 && $2 >= menu && $1 >= 8 { x[n] = $1 + 0.5; y[n] = $2 + 0.5; n++ }
      END {
        cx = w / 2; top = -1
        for (i = 0; i < n; i++)
          if (x[i] > cx - 2 && x[i] < cx + 2) {
            if (top < 0 || y[i] < top) top = y[i]
            if (y[i] > bottom) bottom = y[i]
          }
        if (top < 0) { print menu, "none"; exit }
        cy = (top + bottom) / 2
        pi = atan2(0, -1); best = -1
        for (i = 0; i < n; i++) {
          d = sqrt((x[i] - cx) ^ 2 + (y[i] - cy) ^ 2)
          if (d > far) far = d
        }
        for (s = 6; s <= 14; s += 2) {
          misfits = 0
          for (i = 0; i < n; i++) {
            dx = x[i] - cx; dy = y[i] - cy; d = sqrt(dx ^ 2 + dy ^ 2)
            if (d < 12) continue
            step = 2 * pi / s; a = atan2(dx, dy) / step
            off = (a - int(a + (a < 0 ? -0.5 : 0.5))) * step
            if (d * (off < 0 ? -off : off) > 2.5) misfits++
          }
          if (best < 0 || misfits < best) { best = misfits; symmetry = s }
        }
        printf "%d %.1f %.1f %d %d\n", menu, cy, far, symmetry, best
      }'
}

# Checks the spokes on screen against a figure sized on the maximised window.
expect_spokes_on_maximised() {
  local what=$1 menu cy far symmetry misfits height
  read -r menu cy far symmetry misfits <<<"$(measure_spokes)"
  [ "$cy" != none ] || return 2
  height=$((WH - menu))
  echo "  $what: picture ${WW}x$height, spokes meet at row $cy, farthest white $far," \
    "$symmetry spokes, $misfits white pixels off them"
  if [ "$menu" -lt 10 ] || [ "$menu" -gt 60 ]; then fail "$what: no menu bar of $menu rows"; fi
  awk -v c="$cy" -v m="$menu" -v h="$height" 'BEGIN { exit !(c >= m + h / 2 - 3 && c <= m + h / 2 + 3) }' ||
    fail "$what: the spokes meet at row $cy, not at the centre of the picture"
  [ "$misfits" -le 3 ] || fail "$what: $misfits white pixels off the spokes from the centre"
  # The dashed styles may end a spoke up to one gap (6 pixels) short.
  awk -v r="$far" -v a="$(awk -v w="$WW" 'BEGIN {print 0.45 * w}')" \
    -v b="$(awk -v h="$height" 'BEGIN {print 0.45 * h}')" \
    'BEGIN { exit !((r <= a + 2 && r >= a - 8) || (r <= b + 2 && r >= b - 8)) }' ||
    fail "$what: the spokes reach $far pixels, not 0.45 x the maximised picture's ${WW}x$height"
  echo "ok: $what"
}

# Runs `$2...` to restart from a state set up by `$1`, until a batch with visible spokes came
# (a batch may draw in the invisible style), and checks them.
restart_and_check() {
  local setup=$1 what=$2 try status
  shift 2
  for try in 1 2 3 4 5 6; do
    "$setup"
    "$@"
    wait_for 50 is_maximised || fail "$what: the window was not maximised again"
    wait_for_still || fail "$what: the picture did not stand still after Freeze"
    expect_spokes_on_maximised "$what"
    status=$?
    [ "$status" = 2 ] || return 0
    echo "  $what: no spokes to see in try $try, again"
  done
  fail "$what: no white spokes in $try tries"
}

# Waits until two screenshots half a second apart are the same.
wait_for_still() {
  local previous current
  previous=$(screen_hash)
  for _ in $(seq 10); do
    sleep 0.5
    current=$(screen_hash)
    [ "$current" = "$previous" ] && return 0
    previous=$current
  done
  return 1
}

nothing() { :; }
# Enable stops the clear timer, so that only the restart starts a figure; the first Interval
# entry restarts every 3 s, and the window is minimised before the first restart.
minimised_with_restarts() {
  restore_small
  focus_main
  key F1 alt+i Return
  xdotool windowminimize --sync "$main_window"
  wait_for 20 sh -c "xprop -id $main_window _NET_WM_STATE | grep -q HIDDEN" ||
    fail "the window was not minimised"
}
# Reset and Freeze at once: the picture shows the restart's first batch.
reset_and_freeze() { xdotool key --delay 30 F6 F2; }
# The restart tick brings the window back maximised; Freeze follows at once.
restart_tick_then_freeze() {
  wait_for 100 is_maximised
  xdotool key F2
}

key F9
restart_and_check nothing "Reset of the maximised window" reset_and_freeze
restart_and_check restore_small "Reset of a small restored window" reset_and_freeze

restart_and_check minimised_with_restarts "a restart tick of a minimised window" restart_tick_then_freeze

expect_enter_ends_program
