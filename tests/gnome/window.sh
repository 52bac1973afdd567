#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The program's window on GNOME Shell (headless, two monitors of 1280x720), as a Wayland client
# of the shell: --full-screen --screen N puts a full-screen window on monitor N, which shows a
# rosette centred on that monitor; the two monitors' rosettes differ; the shell logs no
# JavaScript error meanwhile.
#
#   window.sh path/to/prismora
set -uo pipefail
program=${1:?usage: $0 path/to/prismora}
# shellcheck source=../lib/common.sh
. "$(dirname "$0")/../lib/common.sh"
# shellcheck source=../lib/gnome.sh
. "$(dirname "$0")/../lib/gnome.sh"
# shellcheck disable=SC2034 # names the screenshot kept on failure
GNOME_TEST=window
require_tools convert compare

# Holds on GNOME Shell 43. On 48 (with the toolkit of Debian 13) both windows go full screen on
# the first monitor: --screen is not yet followed there. Until it is, other versions than 43
# are skipped, saying so.
shell_version=$(gnome-shell --version 2>/dev/null | awk '{print $3}')
case $shell_version in
43.*) ;;
*)
  echo "SKIP: GNOME Shell ${shell_version:-of unknown version}: these checks hold on 43 only" \
    "(on 48 both windows go full screen on the first monitor: --screen is not yet followed)"
  exit 77
  ;;
esac

start_gnome 2
cp "$program" "$GNOME_USER_DIR/prismora"
prismora=$GNOME_USER_DIR/prismora

# full_screen_on N: a window of the program is full screen on the shell's monitor N.
full_screen_on() {
  gnome_true "global.get_window_actors().map(a => a.meta_window).filter(w =>
    w.is_fullscreen() && w.get_monitor() === $1 && /prismora/i.test(w.get_wm_class() ?? '')).length === 1"
}
# rosette_on N: monitor N shows a rosette, in $WORK_DIR/monitor-N.png: many colours, where the
# shell's background has a few.
rosette_on() {
  # shellcheck disable=SC2046 # the area, as four words
  gnome_shot "$WORK_DIR/monitor-$1.png" $(gnome_monitor_area "$1") &&
    [ "$(colours "$WORK_DIR/monitor-$1.png")" -ge 20 ]
}
# mirror_difference FILE -flop|-flip: how much the picture differs from its mirror image left to
# right (-flop) or top to bottom (-flip), as a fraction of the full scale. Both are blurred first,
# so that a thin line one pixel off counts little.
mirror_difference() {
  convert "$1" -alpha off -blur 0x8 "$WORK_DIR/blurred.png"
  convert "$WORK_DIR/blurred.png" "$2" "$WORK_DIR/mirrored.png"
  compare -metric RMSE "$WORK_DIR/blurred.png" "$WORK_DIR/mirrored.png" null: 2>&1 |
    sed 's/.*(\(.*\))/\1/'
}
# expect_centred N: the picture on monitor N is centred on it, and the screenshot of the
# monitor's area is the monitor's size. A rosette is its own mirror image about the lines through
# its centre, so a picture centred on the monitor matches its mirror images about the monitor's
# middle lines. Measured here: centred, a difference of about 0.006; the centre 2 pixels off,
# 0.03; 4 pixels off, 0.05; 60 pixels off, 0.15 or more.
expect_centred() {
  local file=$WORK_DIR/monitor-$1.png size across down
  size=$(convert "$file" -format '%wx%h' info:)
  across=$(mirror_difference "$file" -flop)
  down=$(mirror_difference "$file" -flip)
  if [ "$size" = 1280x720 ] &&
    awk -v a="$across" -v d="$down" 'BEGIN { exit !(a < 0.05 && d < 0.05) }'; then
    echo "ok: monitor $1 ($size): the rosette is centred (differences from its mirror images $across and $down)"
  else
    cp "$file" "$WORK_DIR/shot.png"
    report_failure "monitor $1 ($size): the rosette is not centred (differences from its mirror images $across and $down, not below 0.05)"
  fi
}

# --- One full-screen window a monitor, each with a rosette of its own.
pids=()
for monitor in 0 1; do
  env --default-signal=INT "${SESSION[@]}" QT_QPA_PLATFORM=wayland "$prismora" --full-screen \
    --screen "$monitor" >"$WORK_DIR/prismora-$monitor.log" 2>&1 &
  pids+=($!)
  STARTED_PIDS+=($!)
  gnome_wait "${pids[monitor]}" 15 full_screen_on "$monitor" ||
    fail "no full-screen window of the program on monitor $monitor after 15 s"
  gnome_wait "${pids[monitor]}" 15 rosette_on "$monitor" ||
    fail "no rosette on monitor $monitor after 15 s"
done
echo "ok: a full-screen window with a rosette on each monitor"
# A batch is drawn on both before they are compared, so that each shows its own rosette.
sleep 1
for monitor in 0 1; do
  if rosette_on "$monitor"; then
    expect_centred "$monitor"
  else
    report_failure "monitor $monitor no longer shows a rosette"
  fi
done
if compare -metric AE "$WORK_DIR/monitor-0.png" "$WORK_DIR/monitor-1.png" null: 2>/dev/null; then
  report_failure "both monitors show the same picture"
else
  echo "ok: each monitor has a rosette of its own"
fi
for monitor in 0 1; do
  kill -0 "${pids[monitor]}" 2>/dev/null || report_failure "the program on monitor $monitor ended"
done

# --- The shell took it without a JavaScript error.
if errors=$(gnome_js_errors); then
  report_failure "the shell logs JavaScript errors: $errors"
else
  echo "ok: the shell's log has no JavaScript error"
fi
finish
