#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# What --on-battery saves: the screensaver mode (-root) on an Xvfb screen, with a stand-in power
# service on private buses, and the CPU the program and the X server use meanwhile, as a share of
# one core. Turns: on mains at the fastest Speed (the default), and at the Speeds 09 (a batch every
# 40 ms) and 08 (80 ms) as candidates for the gentle pace; then on battery with --on-battery pace
# and --on-battery pause.
#
#   bench/onbattery.sh [BUILD_DIR] [SECONDS] [WIDTHxHEIGHT]
set -euo pipefail
build=${1:-build}
seconds=${2:-10}
size=${3:-1920x1080}
program=$build/src/app/prismora
[ -x "$program" ] || { echo "build $program first" >&2; exit 1; }
# shellcheck source=../tests/lib/xserver.sh
. "$(dirname "$0")/../tests/lib/xserver.sh"
# shellcheck source=../tests/lib/powerservices.sh
. "$(dirname "$0")/../tests/lib/powerservices.sh"

ticks_per_second=$(getconf CLK_TCK)
# The CPU time process $1 has used, in clock ticks.
cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

# turn NAME STATE ARGUMENT...: the program with the arguments while the power service says
# STATE; the shares of a core over the turn's seconds, after two to settle.
turn() {
  local name=$1 state=$2 pid before server_before after server_after
  shift 2
  power_set system "State=$state"
  "$program" -root "$@" >/dev/null 2>&1 &
  pid=$!
  sleep 2
  before=$(cpu_ticks "$pid") server_before=$(cpu_ticks "$X_SERVER_PID")
  sleep "$seconds"
  after=$(cpu_ticks "$pid") server_after=$(cpu_ticks "$X_SERVER_PID")
  end_process "$pid"
  awk -v name="$name" -v p=$((after - before)) -v x=$((server_after - server_before)) \
    -v t="$ticks_per_second" -v s="$seconds" \
    'BEGIN { printf "%-36s program %5.1f%%  X server %5.1f%%\n", name, 100 * p / t / s, 100 * x / t / s }'
}

start_x "$size"
start_power_buses
start_power_service system
echo "== $size, $seconds s a turn"
turn "mains, Speed 10 (1 ms)" 4
turn "mains, Speed 09 (40 ms)" 4 --speed 09
turn "mains, Speed 08 (80 ms)" 4 --speed 08
turn "battery, --on-battery pace" 2 --on-battery pace
turn "battery, --on-battery pause" 2 --on-battery pause
turn "battery, --on-battery same" 2 --on-battery same
