#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The wallpaper and idle modes on other layer-shell compositors than sway. Today that is labwc
# (packaged from Debian 13 on), headless with two outputs of 1280x720, drawing with pixman:
# --wallpaper shows a rosette centred on each output, and a click on the desktop with the
# wallpaper shown still reaches labwc, whose root menu opens (a wallpaper that took the pointer
# would keep the click); --idle SECONDS covers both outputs once the seat has been idle that
# long, and a key, then a pointer motion, hides it.
#
# Wayfire is not among them: even headless it asks for a DRM render node, which a machine without
# a GPU (a container, say) does not have.
#
# A compositor that is not installed is skipped, with a line that says so; when none is, the
# script ends with status 77 (skipped).
#
#   others.sh path/to/prismora
set -uo pipefail
program=${1:?usage: $0 path/to/prismora}
# shellcheck source=../lib/common.sh
. "$(dirname "$0")/../lib/common.sh"

if ! command -v labwc >/dev/null; then
  echo "SKIP: labwc is not installed (packaged from Debian 13 on): its wallpaper and idle checks do not run"
  echo "SKIP: no other layer-shell compositor to test"
  exit 77
fi
require_tools grim wtype wlrctl convert compare setpriv unshare

# --- labwc, headless, as the user nobody when the test runs as root, with a /dev of its own (as
# tests/lib/sway.sh starts sway). Its root menu, opened by a press on the desktop, has items of
# one colour, which the box where it opens does not show before the click.
user_dir=$WORK_DIR/user
runtime=$user_dir/runtime
config=$user_dir/labwc
mkdir -p "$user_dir/home" "$runtime" "$config"
chmod 711 "$WORK_DIR"
chmod 755 "$user_dir"
chmod 700 "$runtime"
echo '<labwc_config></labwc_config>' >"$config/rc.xml"
menu_colour=ff00ff
cat >"$config/menu.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_menu>
  <menu id="root-menu" label="">
    <item label="First"><action name="Reconfigure" /></item>
    <item label="Second"><action name="Reconfigure" /></item>
    <item label="Third"><action name="Reconfigure" /></item>
  </menu>
</openbox_menu>
EOF
printf 'menu.items.bg.color: #%s\nmenu.items.active.bg.color: #%s\n' "$menu_colour" "$menu_colour" \
  >"$config/themerc-override"
cp "$program" "$user_dir/prismora"
prismora=$user_dir/prismora

as_user=(env -i HOME="$user_dir/home" XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin LANG=C.UTF-8)
if [ "$(id -u)" = 0 ]; then
  chown -R nobody:nogroup "$user_dir/home" "$runtime"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${as_user[@]}")
  private_dev_prefix
  as_user=("${PRIVATE_DEV[@]}" "${as_user[@]}")
fi
"${as_user[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=2 \
  labwc --config-dir "$config" >"$WORK_DIR/labwc.log" 2>&1 &
labwc_pid=$!
STARTED_PIDS+=("$labwc_pid")
socket_up() {
  socket=$(cd "$runtime" && find . -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -n 1)
  [ -n "$socket" ]
}
wait_while_running "$labwc_pid" 100 socket_up || fail "labwc did not start"
socket_up
session=("${as_user[@]}" WAYLAND_DISPLAY="$socket")

# fail_details, as common.sh's fail calls it: the ends of the program's and labwc's logs, and
# the last screenshot kept as $TMPDIR/prismora-others-failure.png.
fail_details() {
  local kept=${TMPDIR:-/tmp}/prismora-others-failure.png
  [ -s "$WORK_DIR/prismora.log" ] && tail -n 30 "$WORK_DIR/prismora.log" | sed 's/^/  program: /'
  [ -s "$WORK_DIR/labwc.log" ] && tail -n 30 "$WORK_DIR/labwc.log" | sed 's/^/  labwc: /'
  [ -f "$WORK_DIR/shot.png" ] && cp "$WORK_DIR/shot.png" "$kept" && echo "  last screenshot: $kept"
  return 0
}

# shot [OUTPUT]: the output as it is now (all outputs as laid out, unless told) in shot.png.
shot() {
  "${session[@]}" grim ${1:+-o "$1"} - >"$WORK_DIR/shot.new" 2>/dev/null &&
    mv "$WORK_DIR/shot.new" "$WORK_DIR/shot.png"
}
wait_while_running "$labwc_pid" 100 shot HEADLESS-2 || fail "labwc does not answer grim"
echo "ok: labwc runs headless with HEADLESS-1 and HEADLESS-2"

# start_program ARG...: the program in the session, as the user; its process id in program_pid.
start_program() {
  env --default-signal=INT "${session[@]}" ${WAYLAND_DEBUG:+WAYLAND_DEBUG=1} "$prismora" "$@" \
    >"$WORK_DIR/prismora.log" 2>&1 &
  program_pid=$!
  STARTED_PIDS+=("$program_pid")
}
# share_of COLOUR X Y W H: the per cent of the pixels of that box of shot.png that have exactly
# that colour.
share_of() {
  convert "$WORK_DIR/shot.png" -alpha off -crop "$4x$5+$2+$3" +repage -transparent "#$1" \
    -alpha extract -format '%[fx:round(100*(1-mean))]' info:
}

# covered_by COLOUR OUTPUT: a surface of the program with that background covers the output:
# labwc's own black desktop shows nowhere on it (under half a per cent of its pixels, which
# leaves room for the pointer), the background shows (on at least half a per cent) and a picture
# is drawn over it (on at least half a per cent). The picture may cover any single pixel, the
# corners too, once it has grown.
covered_by() {
  local background
  shot "$2" || return 1
  background=$(share_of "$1" 0 0 1280 720)
  [ "$(share_of 000000 0 0 1280 720)" = 0 ] && [ "$background" -ge 1 ] && [ "$background" -le 99 ]
}
# bare OUTPUT: labwc's black desktop shows on all of the output (but for the pointer).
bare() {
  shot "$1" && [ "$(share_of 000000 0 0 1280 720)" -ge 99 ]
}

# --- The wallpaper: a picture on its own background on each output, a rosette centred there.
wallpaper_colour=204060
start_program --wallpaper --background "#$wallpaper_colour"
wallpaper_on() { covered_by "$wallpaper_colour" "$1"; }
# A rosette is its own mirror image, left to right and top to bottom, about its centre: blurred
# and scaled down (which smooths away how each line falls on the pixels), the shot of an output
# and its mirror image differ by under 2 % where the rosette is centred; moved 4 pixels off the
# centre they differ by 3 % or more.
mirror_difference() {
  convert "$WORK_DIR/shot.png" -alpha off -blur 0x4 -scale 12.5% "$WORK_DIR/small.png"
  convert "$WORK_DIR/small.png" "$1" "$WORK_DIR/mirror.png"
  compare -metric RMSE "$WORK_DIR/small.png" "$WORK_DIR/mirror.png" null: 2>&1 |
    sed -n 's/.*(\([0-9.e-]*\)).*/\1/p'
}
expect_centred() {
  local across down
  across=$(mirror_difference -flop)
  down=$(mirror_difference -flip)
  if awk -v a="$across" -v d="$down" 'BEGIN { exit !(a != "" && d != "" && a < 0.02 && d < 0.02) }'; then
    echo "ok: $1 shows a rosette centred on it (mirror differences $across across, $down down)"
  else
    report_failure "$1: the picture is not centred (mirror differences '$across' across, '$down' down; under 0.02 when centred)"
  fi
}
for output in HEADLESS-1 HEADLESS-2; do
  wait_while_running "$program_pid" 150 wallpaper_on "$output" ||
    fail "no wallpaper on $output after 15 s"
  expect_centred "$output"
done

# A press on the desktop, at 300,200 of the layout (the pointer first pushed to its top left
# corner, then moved by that much): labwc opens its root menu there, over the wallpaper.
menu_open() {
  shot && [ "$(share_of "$menu_colour" 300 200 60 70)" -ge 40 ]
}
if ! "${session[@]}" wlrctl pointer move -5000 -5000 || ! "${session[@]}" wlrctl pointer move 300 200; then
  fail "wlrctl cannot move labwc's pointer"
fi
sleep 0.3
menu_open && fail "the root menu shows before the click"
"${session[@]}" wlrctl pointer click left || fail "wlrctl cannot click"
if wait_while_running "$program_pid" 30 menu_open; then
  echo "ok: a click on the desktop with the wallpaper shown reaches labwc: its root menu opens"
else
  report_failure "a click on the desktop with the wallpaper shown does not open labwc's root menu: the wallpaper took it"
fi
"${session[@]}" wtype -k Escape
menu_closed() { ! menu_open; }
wait_while_running "$program_pid" 30 menu_closed || report_failure "Escape does not close the root menu"
kill -0 "$program_pid" 2>/dev/null || fail "the wallpaper ended after the click"
kill -TERM "$program_pid"
wait_exit "$program_pid" 2
[ "$EXIT_STATUS" = 0 ] || fail "two seconds after SIGTERM the wallpaper's status is '$EXIT_STATUS'"
echo "ok: SIGTERM ends the wallpaper with status 0"

# --- The idle screensaver: it covers both outputs once the seat has been idle two seconds; a
# key hides it, and once it is back, so does a pointer motion.
idle_colour=336699
start_program --idle 2 --background "#$idle_colour"
covered_on() { covered_by "$idle_colour" "$1"; }
if ! bare HEADLESS-1 || ! bare HEADLESS-2; then
  report_failure "the outputs do not show labwc's bare desktop before the seat was idle"
fi
wait_while_running "$program_pid" 60 covered_on HEADLESS-1 ||
  fail "the idle screensaver does not cover HEADLESS-1 after 6 s"
# Each output's overlay shows with its own first frame: the second within a second of the first.
if wait_while_running "$program_pid" 10 covered_on HEADLESS-2; then
  echo "ok: the seat idle two seconds, the idle screensaver covers both outputs"
else
  report_failure "the idle screensaver covers HEADLESS-1 but not HEADLESS-2"
fi
hidden() { bare HEADLESS-1 && bare HEADLESS-2; }
"${session[@]}" wtype -k Shift_L
if wait_while_running "$program_pid" 10 hidden; then
  echo "ok: a key hides the idle screensaver"
else
  report_failure "a key does not hide the idle screensaver"
fi
wait_while_running "$program_pid" 60 covered_on HEADLESS-1 ||
  fail "the idle screensaver does not come back after the next idle period"
"${session[@]}" wlrctl pointer move 20 20
if wait_while_running "$program_pid" 10 hidden; then
  echo "ok: back after the next idle period, a pointer motion hides it"
else
  report_failure "a pointer motion does not hide the idle screensaver"
fi
finish
