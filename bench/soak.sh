#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# A long run of the built program, to show what it holds does not grow: for HOURS (fractional
# ones too: 0.05 is three minutes), at the same time,
#
#   the wallpaper (--wallpaper) under sway headless (drawing with pixman) with two outputs of SIZE
#   (3840x2160 unless told), and each minute a third output of SIZE added and, half a minute
#   later, removed again. A sway that cannot remove an output (1.7 cannot unplug a headless one,
#   nor disable it) gets the third output once, and each minute it changes to SIZE and half a
#   minute later to a quarter of it: the program makes new buffers for it each time;
#
#   the screensaver mode (-window-id) into a window of SIZE that a helper made on an Xvfb screen of
#   that size.
#
# Each minute one line: of each program its resident and proportional set size (MB, from
# /proc/PID/smaps_rollup), its open descriptors, its threads and the batches it drew a second
# over the minute (counted with a uprobe as bench/frames.sh does; the wallpaper draws a figure of
# its own on each output, and its count is theirs together), and the servers' resident set size. At the end, of each figure the first, last and highest value and whether it grew: the
# last minute's value and the mean of the last third of the minutes both above the first minute's
# and the first third's (by 5% and 1 MB for memory, by any for descriptors and threads); batch
# rates are said to fall when both are below by 10%. A program that ends before the time is up
# fails the run.
#
#   bench/soak.sh HOURS [BUILD]
#
# Run as root (sway refuses root: it and the programs run as the user nobody, tests/lib/sway.sh;
# uprobes need root).
set -euo pipefail
hours=${1:?usage: $0 HOURS [BUILD]}
build=${2:-build}
minutes=$(awk -v h="$hours" 'BEGIN { m = h * 60; print (m == int(m)) ? m : int(m) + 1 }')
[ "$minutes" -ge 1 ] || { echo "usage: $0 HOURS [BUILD], HOURS above 0" >&2; exit 2; }
size=${SIZE:-3840x2160}
width=${size%x*} height=${size#*x}
bench_dir=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/screens.sh
. "$bench_dir/lib/screens.sh"
/usr/bin/python3 -c 'import Xlib' 2>/dev/null ||
  fail "python3-xlib is not installed; scripts/install-deps.sh installs it"
built=$build/src/app/prismora
[ -x "$built" ] || fail "build $built first"

# A copy of the program for each mode, so that the probes count the two apart.
chmod 711 "$WORK_DIR"
modes=(wallpaper screensaver)
for mode in "${modes[@]}"; do
  mkdir -p "$WORK_DIR/programs/$mode"
  chmod 755 "$WORK_DIR/programs" "$WORK_DIR/programs/$mode"
  cp "$built" "$WORK_DIR/programs/$mode/prismora"
  add_batch_probe "$WORK_DIR/programs/$mode/prismora" "$mode"
done

fail_details() {
  local log
  for log in wallpaper screensaver sway; do
    [ -s "$WORK_DIR/$log.log" ] && tail -n 20 "$WORK_DIR/$log.log" | sed "s/^/  $log: /"
  done
  return 0
}

start_sway 2 "output HEADLESS-1 mode $size position 0 0" \
  "output HEADLESS-2 mode $size position $width 0"
env --default-signal=INT "${SESSION[@]}" "$WORK_DIR/programs/wallpaper/prismora" --wallpaper \
  >"$WORK_DIR/wallpaper.log" 2>&1 &
declare -A pid=([wallpaper]=$!)
STARTED_PIDS+=("${pid[wallpaper]}")

start_x "$size"
coproc HOST { /usr/bin/python3 "$bench_dir/../tests/x11/hostwindow.py" "$width" "$height" 000000; }
STARTED_PIDS+=("$!")
read -r -t 10 host <&"${HOST[0]}" || fail "the helper made no window"
x_user=$WORK_DIR/x-user
mkdir -p "$x_user/home" "$x_user/runtime"
chmod 755 "$x_user" "$x_user/home"
chmod 700 "$x_user/runtime"
chown -R nobody:nogroup "$x_user"
setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$x_user/home" \
  XDG_RUNTIME_DIR="$x_user/runtime" PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$DISPLAY" \
  "$WORK_DIR/programs/screensaver/prismora" -window-id "$host" >"$WORK_DIR/screensaver.log" 2>&1 &
pid[screensaver]=$!
STARTED_PIDS+=("${pid[screensaver]}")

output_names() { sway_outputs | awk '{print $1}' | sort; }
# The third output: added and removed where sway can unplug one, else made once and resized.
more_outputs_than() { [ "$(output_names | wc -l)" -gt "$1" ]; }
sway_do() { "${SESSION[@]}" swaymsg -q "$@" >/dev/null 2>&1; }
add_output() {
  local before
  before=$(output_names)
  sway_do create_output || fail "sway cannot add an output"
  wait_for 50 more_outputs_than "$(wc -l <<<"$before")" ||
    fail "the added output did not show in sway's outputs"
  extra=$(comm -13 <(echo "$before") <(output_names) | head -n 1)
  sway_do output "$extra" mode "$size" position $((2 * width)) 0 ||
    fail "sway cannot give $extra the mode $size"
}
add_output
if sway_do output "$extra" unplug; then
  unplugs=1
  extra=
  echo "== a third output of $size added and, half a minute later, removed, each minute"
else
  unplugs=0
  echo "== this sway cannot remove an output: the third output, $extra, changes to $size and" \
    "half a minute later to $((width / 2))x$((height / 2)), each minute"
fi
# change_outputs FIRST_HALF: the third output's change at the start of a minute (1) or halfway.
change_outputs() {
  if [ "$unplugs" = 1 ]; then
    if [ "$1" = 1 ]; then add_output; else sway_do output "$extra" unplug ||
      fail "sway could not remove $extra"; fi
  else
    if [ "$1" = 1 ]; then local mode=$size; else local mode=$((width / 2))x$((height / 2)); fi
    sway_do output "$extra" mode "$mode" || fail "sway cannot give $extra the mode $mode"
  fi
}

# The memory, descriptors and threads of a process: "RSS PSS FDS THREADS", in MB.
holdings() {
  local fds threads
  fds=$(find "/proc/$1/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
  threads=$(awk '/^Threads:/ {print $2}' "/proc/$1/status")
  awk -v fds="$fds" -v threads="$threads" '/^Rss:/ {rss = $2} /^Pss:/ {pss = $2}
    END {printf "%.1f %.1f %d %d\n", rss / 1024, pss / 1024, fds, threads}' "/proc/$1/smaps_rollup"
}
resident() { awk '/^VmRSS:/ {printf "%.1f\n", $2 / 1024}' "/proc/$1/status"; }
alive() {
  local mode
  for mode in "${modes[@]}"; do
    kill -0 "${pid[$mode]}" 2>/dev/null || fail "the $mode ended after $2 minute(s) ($1)"
  done
}

samples=$WORK_DIR/samples
echo "== $minutes minute(s), the wallpaper on two outputs of $size and the screensaver mode at once"
printf '%6s | %-41s | %-41s | %s\n' "" "wallpaper" "screensaver mode" "servers' RSS MB"
printf '%6s | %7s %7s %6s %7s %10s | %7s %7s %6s %7s %10s | %7s %7s\n' minute \
  "RSS MB" "PSS MB" fds threads batches/s "RSS MB" "PSS MB" fds threads batches/s sway Xvfb
for ((minute = 1; minute <= minutes; minute++)); do
  change_outputs 1
  mapfile -t first < <(batches_over 30 "${modes[@]}")
  alive "in the minute's first half" "$((minute - 1))"
  change_outputs 2
  mapfile -t second < <(batches_over 30 "${modes[@]}")
  alive "in the minute's second half" "$((minute - 1))"
  line="$minute"
  for i in 0 1; do
    [[ ${first[i]:-} =~ ^[0-9]+$ && ${second[i]:-} =~ ^[0-9]+$ ]] ||
      fail "the batches of the ${modes[i]} could not be counted in minute $minute"
    line+=" $(holdings "${pid[${modes[i]}]}") $(awk -v a="${first[i]}" -v b="${second[i]}" \
      'BEGIN {printf "%.1f", (a + b) / 60}')"
  done
  line+=" $(resident "$SWAY_PID") $(resident "$X_SERVER_PID")"
  echo "$line" >>"$samples"
  # shellcheck disable=SC2086 # the line's fields, one argument each
  printf '%6d | %7.1f %7.1f %6d %7d %10.1f | %7.1f %7.1f %6d %7d %10.1f | %7.1f %7.1f\n' $line
done

echo "== summary over $minutes minute(s): first, last, highest, and whether it grew"
awk '
  { n++; for (f = 2; f <= NF; f++) v[n, f] = $f }
  function mean(from, to, f,   i, s) { s = 0; for (i = from; i <= to; i++) s += v[i, f]; return s / (to - from + 1) }
  END {
    split("wallpaper RSS MB|wallpaper PSS MB|wallpaper descriptors|wallpaper threads|" \
      "wallpaper batches/s|screensaver RSS MB|screensaver PSS MB|screensaver descriptors|" \
      "screensaver threads|screensaver batches/s|sway RSS MB|Xvfb RSS MB", name, "|")
    third = int(n / 3); if (third < 1) third = 1
    for (f = 2; f <= 13; f++) {
      first = v[1, f]; last = v[n, f]; high = first
      for (i = 2; i <= n; i++) if (v[i, f] > high) high = v[i, f]
      early = mean(1, third, f); late = mean(n - third + 1, n, f)
      what = name[f - 1]
      if (what ~ /batches/) {
        verdict = (last < 0.9 * first && late < 0.9 * early) ? "fell" : "steady"
      } else if (what ~ /MB/) {
        verdict = (last > 1.05 * first && last > first + 1 && late > 1.05 * early && late > early + 1) ? "grew" : "steady"
      } else {
        verdict = (last > first && late > early) ? "grew" : "steady"
      }
      printf "  %-24s first %8.1f  last %8.1f  highest %8.1f  %s\n", what, first, last, high, verdict
    }
  }' "$samples"
