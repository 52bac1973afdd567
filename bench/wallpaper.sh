#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The wallpaper against the maximised window, under sway headless (drawing with pixman) with two
# outputs of SIZE (3840x2160 unless told) side by side: first the animation benchmark with its
# wallpaper turn, both on the first output, given sway's process id for the compositor's CPU;
# then the resident and proportional set size of the built program in its maximised window, as
# the wallpaper of the first output (--wallpaper --screen HEADLESS-1) and as the wallpaper of
# both, each after SECONDS (5 unless told) of animation with the settings it starts with.
#
#   bench/wallpaper.sh [BUILD_DIR] [SECONDS] [extra bench_animation options]
#
# Run as root, sway, the benchmark and the program run as the user nobody (tests/lib/sway.sh).
set -euo pipefail
build=${1:-build}
seconds=${2:-5}
shift $(($# > 1 ? 2 : $#))
bench=$build/bench/bench_animation
program=$build/src/app/prismora
for built in "$bench" "$program"; do
  [ -x "$built" ] || { echo "build $built first" >&2; exit 1; }
done
# shellcheck source=../tests/lib/common.sh
. "$(dirname "$0")/../tests/lib/common.sh"
# shellcheck source=../tests/lib/sway.sh
. "$(dirname "$0")/../tests/lib/sway.sh"

size=${SIZE:-3840x2160}
fail_details() {
  [ -s "$WORK_DIR/sway.log" ] && tail -n 20 "$WORK_DIR/sway.log" | sed 's/^/  sway: /'
  return 0
}
# The last output lines win over the 1280x720 that start_sway sets.
start_sway 2 "output HEADLESS-1 mode $size position 0 0" \
  "output HEADLESS-2 mode $size position ${size%x*} 0"
while read -r name geometry _; do
  [ "${geometry%%+*}" = "$size" ] || fail "sway's output $name is $geometry, not $size"
done < <(sway_outputs)
# The window opens on the output that has the focus.
"${SESSION[@]}" swaymsg focus output HEADLESS-1 >/dev/null
cp "$bench" "$program" "$SWAY_USER_DIR/"
on_wayland=("${SESSION[@]}" QT_QPA_PLATFORM=wayland)

echo "== $size under sway"
"${on_wayland[@]}" "$SWAY_USER_DIR/bench_animation" --server-pid "$SWAY_PID" --wallpaper 1 "$@"

# Runs the program with the arguments given for $seconds and sets RSS and PSS to its resident and
# proportional set size in MB; it is ended after.
measure_program() {
  "${on_wayland[@]}" "$SWAY_USER_DIR/prismora" "$@" >"$WORK_DIR/prismora.log" 2>&1 &
  local pid=$!
  STARTED_PIDS+=("$pid")
  sleep "$seconds"
  kill -0 "$pid" 2>/dev/null || fail "prismora $* ended before its memory was read: $(cat "$WORK_DIR/prismora.log")"
  read -r RSS PSS < <(awk '/^Rss:/ {rss = $2} /^Pss:/ {pss = $2}
    END {printf "%.1f %.1f\n", rss / 1024, pss / 1024}' "/proc/$pid/smaps_rollup")
  kill "$pid"
  wait_exit "$pid" 5
}
measure_program
echo "memory: window RSS $RSS MB (PSS $PSS MB)"
measure_program --wallpaper --screen HEADLESS-1
echo "memory: wallpaper on one output RSS $RSS MB (PSS $PSS MB)"
measure_program --wallpaper
echo "memory: wallpaper on two outputs RSS $RSS MB (PSS $PSS MB)"
