#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# What a batch costs on its way to the screen, two builds of the program against each other in
# one run: turns of the baseline and of the new build, alternating (the build that starts a round
# alternates too), each turn a fresh start of the program and SECONDS of counting after a
# warm-up.
#
#   wallpaper    the program's --wallpaper (its own frame rate) on one output of SIZE under sway
#                headless (drawing with pixman): batches drawn a second, the CPU per batch of
#                the program and of sway, and their sum;
#   screensaver  the program's -window-id into a window of SIZE that a helper made on an Xvfb
#                screen of that size (with openbox): the CPU per batch of the program and of the
#                X server, and their sum.
#
# Batches are counted from outside, with a uprobe on each copy's prismora::DrawFigures
# (bench/lib/batches.sh), CPU time from /proc/PID/stat of the program and of the server. After
# the counting, two grabs of the screen half a second apart have to show a rosette that moves,
# or the run fails: what a turn counts has reached the screen. The
# table of each mode gives both builds' figures over all rounds and the ratios new / baseline,
# with the goals the new build is held to: the sum of the CPU per batch at 0.60 or less for the wallpaper
# and 0.75 or less for the screensaver mode, the wallpaper's batch rate at 1.00 or more.
#
#   bench/frames.sh BASELINE_BUILD [BUILD] [--rounds N] [--seconds S] [--warm-up S]
#                   [--modes "wallpaper screensaver"] [--new-args "ARGS"] [--perf]
#
# BUILD is build unless told; 3 rounds of 10 s after 3 s of warm-up; SIZE=3840x2160 unless told.
# --new-args gives the new build's program further arguments in both modes (split at spaces):
# "--frame-rate 60", say, to compare at another rate than the one it starts with.
# --perf adds one turn of the new build per mode, not counted in the table, recorded with
# perf record (DWARF call graphs): the share of the program's samples of the top functions, and
# of the frame copy (every sample under prismora::copyRegion or the work it shares out, and the
# memcpy among them).
#
# Run as root (sway refuses root: it and the programs run as the user nobody, tests/lib/sway.sh;
# uprobes need root).
set -euo pipefail
usage() {
  echo "usage: $0 BASELINE_BUILD [BUILD] [--rounds N] [--seconds S] [--warm-up S]" \
    "[--modes \"wallpaper screensaver\"] [--new-args \"ARGS\"] [--perf]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
baseline_build=$1
shift
new_build=build
if [ $# -gt 0 ] && [[ $1 != --* ]]; then
  new_build=$1
  shift
fi
rounds=3 seconds=10 warm_up=3 modes="wallpaper screensaver" profile=0
declare -A extra_args=([baseline]="" [new]="")
while [ $# -gt 0 ]; do
  case $1 in
  --rounds) rounds=${2:?}; shift 2 ;;
  --seconds) seconds=${2:?}; shift 2 ;;
  --warm-up) warm_up=${2:?}; shift 2 ;;
  --modes) modes=${2:?}; shift 2 ;;
  --new-args) extra_args[new]=${2?}; shift 2 ;;
  --perf) profile=1; shift ;;
  *) usage ;;
  esac
done
size=${SIZE:-3840x2160}
bench_dir=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/screens.sh
. "$bench_dir/lib/screens.sh"
require_tools convert compare import

# Each build's program copied where the user nobody may run it, with a probe of its own.
chmod 711 "$WORK_DIR"
builds=(baseline new)
declare -A build_dir=([baseline]=$baseline_build [new]=$new_build)
for which in "${builds[@]}"; do
  built=${build_dir[$which]}/src/app/prismora
  [ -x "$built" ] || fail "build $built first"
  mkdir -p "$WORK_DIR/programs/$which"
  chmod 755 "$WORK_DIR/programs" "$WORK_DIR/programs/$which"
  cp "$built" "$WORK_DIR/programs/$which/prismora"
  add_batch_probe "$WORK_DIR/programs/$which/prismora" "$which"
done
results=$WORK_DIR/results

# The run's user for the X server's programs: nobody when run as root, with a home and a runtime
# folder of its own (Xvfb asks for no authorisation on its local socket).
x_user=$WORK_DIR/x-user
mkdir -p "$x_user/home" "$x_user/runtime"
chmod 755 "$x_user" "$x_user/home"
chmod 700 "$x_user/runtime"
chown -R nobody:nogroup "$x_user"

# start_turn MODE WHICH: starts the build's program in the mode; its process id in program_pid.
start_turn() {
  local program=$WORK_DIR/programs/$2/prismora args
  read -ra args <<<"${extra_args[$2]}"
  case $1 in
  wallpaper)
    env --default-signal=INT "${SESSION[@]}" "$program" --wallpaper "${args[@]}" >"$WORK_DIR/prismora.log" 2>&1 &
    ;;
  screensaver)
    setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$x_user/home" \
      XDG_RUNTIME_DIR="$x_user/runtime" PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$DISPLAY" \
      "$program" -window-id "$host" "${args[@]}" >"$WORK_DIR/prismora.log" 2>&1 &
    ;;
  esac
  program_pid=$!
  STARTED_PIDS+=("$program_pid")
}

# end_turn: stops the program of the turn.
end_turn() {
  end_process "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  unset 'STARTED_PIDS[-1]'
}

fail_details() {
  [ -s "$WORK_DIR/prismora.log" ] && tail -n 20 "$WORK_DIR/prismora.log" | sed 's/^/  program: /'
  [ -s "$WORK_DIR/sway.log" ] && tail -n 10 "$WORK_DIR/sway.log" | sed 's/^/  sway: /'
  return 0
}

# grab MODE FILE: what the screen shows of the mode: sway's output, the window on X.
grab() {
  case $1 in
  wallpaper) "${SESSION[@]}" grim -o HEADLESS-1 - >"$2" 2>/dev/null ;;
  screensaver) import -window "$host" "$2" 2>/dev/null ;;
  esac
}

# on_screen MODE WHICH: fails unless the screen shows a rosette (20 colours or more) that changes
# within half a second: a build does not get its figures for batches that never reach the screen.
on_screen() {
  local before=$WORK_DIR/before.png after=$WORK_DIR/after.png
  grab "$1" "$before" || fail "$2: no grab of the $1"
  sleep 0.5
  grab "$1" "$after" || fail "$2: no grab of the $1"
  [ "$(convert "$after" -alpha off -format %k info:)" -ge 20 ] ||
    fail "$2: the $1 shows no rosette on the screen"
  if compare -metric AE "$before" "$after" null: 2>/dev/null; then
    fail "$2: the $1's picture on the screen stayed the same for half a second"
  fi
}

# turn MODE WHICH ROUND: one counted turn, then a look at the screen; appends "MODE WHICH ROUND SECONDS BATCHES
# PROGRAM_TICKS SERVER_TICKS" to the results and prints the turn's figures.
turn() {
  local mode=$1 which=$2 round=$3 program_before server_before batches program_ticks server_ticks
  start_turn "$mode" "$which"
  sleep "$warm_up"
  kill -0 "$program_pid" 2>/dev/null || fail "$which: the $mode ended in its warm-up"
  program_before=$(cpu_ticks "$program_pid")
  server_before=$(cpu_ticks "$server_pid")
  batches=$(batches_over "$seconds" "$which")
  program_ticks=$(($(cpu_ticks "$program_pid") - program_before))
  server_ticks=$(($(cpu_ticks "$server_pid") - server_before))
  kill -0 "$program_pid" 2>/dev/null || fail "$which: the $mode ended while it was measured"
  on_screen "$mode" "$which"
  end_turn
  [[ $batches =~ ^[0-9]+$ ]] || fail "$which: the batches of the $mode could not be counted"
  [ "$batches" -gt 0 ] || fail "$which: no batch counted in the $mode"
  echo "$mode $which $round $seconds $batches $program_ticks $server_ticks" >>"$results"
  awk -v which="$which" -v round="$round" -v s="$seconds" -v b="$batches" -v p="$program_ticks" \
    -v x="$server_ticks" -v hz="$TICKS_PER_SECOND" 'BEGIN {
      printf "  round %d %-8s %8.1f batches/s  program %7.1f µs/batch  server %7.1f µs/batch\n",
        round, which, b / s, p / hz * 1e6 / b, x / hz * 1e6 / b }'
}

# profile_turn MODE: one turn of the new build under perf record; prints the share of the top
# functions (by the sample's own function) and of the frame copy.
profile_turn() {
  local mode=$1 data=$WORK_DIR/perf-$1.data
  start_turn "$mode" new
  sleep "$warm_up"
  kill -0 "$program_pid" 2>/dev/null || fail "new: the $mode ended in its warm-up"
  perf record -q -F 250 --call-graph dwarf,16384 -p "$program_pid" -o "$data" \
    -- sleep "$seconds" >/dev/null 2>&1 || fail "perf record failed in the $mode"
  end_turn
  echo "  perf record of the new build's $mode, $seconds s:"
  perf script -i "$data" -F period,ip,sym --no-inline 2>/dev/null | awk '
    # A sample is its period on a line of its own, then its frames, innermost first.
    function close_sample() {
      if (!inside) return
      total += period
      self[leaf] += period
      if (copying) { copy += period; if (leaf ~ /^(__)?mem(cpy|move)/) copy_memcpy += period }
      if (leaf ~ /^(__)?mem(cpy|move)/) memcpy += period
      inside = 0
    }
    /^[ \t]*[0-9]+[ \t]*$/ { close_sample(); period = $1; inside = 1; leaf = ""; copying = 0; next }
    /^[ \t]+[0-9a-f]+ / {
      sym = $2
      for (i = 3; i <= NF; i++) sym = sym " " $i
      sub(/\+0x[0-9a-f]+$/, "", sym)
      if (leaf == "") leaf = sym
      if (sym ~ /copyRegion/) copying = 1
      next
    }
    END {
      close_sample()
      if (total == 0) { print "    no samples"; exit }
      n = 0
      for (s in self) { names[++n] = s }
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++)
        if (self[names[j]] > self[names[i]]) { t = names[i]; names[i] = names[j]; names[j] = t }
      for (i = 1; i <= n && i <= 12; i++) {
        name = names[i]
        if (length(name) > 90) name = substr(name, 1, 87) "..."
        printf "    %5.1f%%  %s\n", 100 * self[names[i]] / total, name
      }
      printf "    frame copy (prismora::copyRegion and under it): %.1f%% of the samples, memcpy under it %.1f%%\n",
        100 * copy / total, 100 * copy_memcpy / total
      printf "    memcpy and memmove, from wherever: %.1f%%\n", 100 * memcpy / total
    }'
}

# table MODE SERVER: both builds over all rounds and the ratios new / baseline.
table() {
  awk -v mode="$1" -v server="$2" -v hz="$TICKS_PER_SECOND" -v sum_goal="$3" '
    $1 == mode {
      s[$2] += $4; b[$2] += $5; p[$2] += $6; x[$2] += $7
      if ($3 > last) last = $3
      round_rate[$2, $3] = $5 / $4; round_cost[$2, $3] = ($6 + $7) / $5
    }
    function ratio(a, c) { return c > 0 ? a / c : 0 }
    END {
      for (w in s) {
        r[w] = b[w] / s[w]; pc[w] = p[w] / hz * 1e6 / b[w]; xc[w] = x[w] / hz * 1e6 / b[w]
        sum[w] = pc[w] + xc[w]
        load[w] = 100 * (p[w] + x[w]) / hz / s[w]
      }
      printf "  %-38s %10s %10s %14s\n", "", "baseline", "new", "new/baseline"
      printf "  %-38s %10.1f %10.1f %14.2f%s\n", "batches per second", r["baseline"], r["new"],
        ratio(r["new"], r["baseline"]), mode == "wallpaper" ? "  (goal 1.00 or more)" : ""
      printf "  %-38s %10.1f %10.1f %14.2f\n", "program CPU per batch (µs)", pc["baseline"],
        pc["new"], ratio(pc["new"], pc["baseline"])
      printf "  %-38s %10.1f %10.1f %14.2f\n", server " CPU per batch (µs)", xc["baseline"],
        xc["new"], ratio(xc["new"], xc["baseline"])
      printf "  %-38s %10.1f %10.1f %14.2f  (goal %s or less)\n", "sum per batch (µs)",
        sum["baseline"], sum["new"], ratio(sum["new"], sum["baseline"]), sum_goal
      printf "  %-38s %10.1f %10.1f %14.2f\n", "program and " server ", % of a core",
        load["baseline"], load["new"], ratio(load["new"], load["baseline"])
      rates = costs = ""
      for (i = 1; i <= last; i++) {
        rates = rates sprintf(" %.2f", ratio(round_rate["new", i], round_rate["baseline", i]))
        costs = costs sprintf(" %.2f", ratio(round_cost["new", i], round_cost["baseline", i]))
      }
      printf "  each round, new/baseline: batches per second%s; sum per batch%s\n", rates, costs
    }' "$results"
}

: >"$results"
# run_rounds MODE: the counted turns, the builds alternating and the first of each round too.
run_rounds() {
  local round
  for ((round = 1; round <= rounds; round++)); do
    if ((round % 2)); then
      turn "$1" baseline "$round"
      turn "$1" new "$round"
    else
      turn "$1" new "$round"
      turn "$1" baseline "$round"
    fi
  done
}

for mode in $modes; do
  case $mode in
  wallpaper)
    start_sway 1 "output HEADLESS-1 mode $size position 0 0"
    read -r _ geometry _ < <(sway_outputs)
    [ "${geometry%%+*}" = "$size" ] || fail "sway's output is $geometry, not $size"
    server_pid=$SWAY_PID
    echo "== wallpaper, $size under sway, rounds of $seconds s: $rounds"
    run_rounds wallpaper
    [ "$profile" = 0 ] || profile_turn wallpaper
    table wallpaper sway 0.60
    stop_started
    ;;
  screensaver)
    /usr/bin/python3 -c 'import Xlib' 2>/dev/null ||
      fail "python3-xlib is not installed; scripts/install-deps.sh installs it"
    start_x "$size"
    # The window the screensaver mode draws into, made by a helper as a screensaver's is.
    coproc HOST { /usr/bin/python3 "$bench_dir/../tests/x11/hostwindow.py" "${size%x*}" "${size#*x}" 000000; }
    STARTED_PIDS+=("$!")
    read -r -t 10 host <&"${HOST[0]}" || fail "the helper made no window"
    server_pid=$X_SERVER_PID
    echo "== screensaver mode, -window-id into a $size window under Xvfb, rounds of $seconds s: $rounds"
    run_rounds screensaver
    [ "$profile" = 0 ] || profile_turn screensaver
    table screensaver "X server" 0.75
    stop_started
    ;;
  *) fail "no mode $mode: wallpaper or screensaver" ;;
  esac
done
