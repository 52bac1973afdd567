# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# shellcheck shell=bash

# What the benchmarks read of a running program from outside, without any help from it: the
# batches it draws and the CPU time it and its display server spend. Source common.sh first.
#
# A batch is one call of the function that makes it (prismora::DrawFigures, unless BATCH_SYMBOL
# names another function by its mangled name): a uprobe at its first instruction in a copy of the
# program counts the calls, with perf stat across the whole system, so that threads started
# late are counted too. A uprobe belongs to one file: each copy of the program gets its own, and
# two copies count apart even while both run. The probes are the system's, not the process's:
# the script's cleanup_more has to call remove_batch_probes. Needs root.
#
#   add_batch_probe FILE NAME    a probe on the copy FILE, known as NAME from then on
#   batches_over SECONDS NAME... counts each probe's calls over SECONDS, one count a line
#   cpu_ticks PID                the CPU time of the process (all its threads) in clock ticks

require_tools perf nm mount

BATCH_PROBE_GROUP=prismora_batches_$$
BATCH_PROBES=0
# shellcheck disable=SC2034 # TICKS_PER_SECOND is for the scripts that source this file
TICKS_PER_SECOND=$(getconf CLK_TCK)

# perf probe and perf stat find the uprobe events in tracefs. Where the system has not mounted it
# at its usual place, it is mounted there, and left there as systems that mount it at boot do.
batch_probes_ready() {
  [ "$(id -u)" = 0 ] || fail "counting batches needs root (uprobes): run as root"
  [ -e /sys/kernel/tracing/uprobe_events ] && return 0
  mount -t tracefs nodev /sys/kernel/tracing 2>/dev/null || true
  [ -e /sys/kernel/tracing/uprobe_events ] ||
    fail "no tracefs with uprobe events at /sys/kernel/tracing (a kernel with CONFIG_UPROBE_EVENTS)"
}

# add_batch_probe FILE NAME: counts the calls of the batch function of FILE as NAME.
add_batch_probe() {
  local file=$1 name=$2 symbol
  batch_probes_ready
  symbol=${BATCH_SYMBOL:-$(nm --defined-only "$file" |
    awk '$2 ~ /^[Tt]$/ && $3 ~ /^_ZN8prismora11DrawFiguresE/ && $3 !~ /\./ {print $3}')}
  if [ -z "$symbol" ] || [ "$(wc -w <<<"$symbol")" != 1 ]; then
    fail "$file: no single prismora::DrawFigures among its symbols (found: ${symbol:-none})"
  fi
  BATCH_PROBES=1
  perf probe -q -x "$file" --no-demangle -a "$BATCH_PROBE_GROUP:$name=$symbol" >/dev/null 2>&1 ||
    fail "$file: perf probe could not place a uprobe at $symbol"
}

# remove_batch_probes: removes the probes this script placed.
remove_batch_probes() {
  [ "$BATCH_PROBES" = 1 ] || return 0
  perf probe -q -d "$BATCH_PROBE_GROUP:*" >/dev/null 2>&1 || true
  BATCH_PROBES=0
}

# batches_over SECONDS NAME...: how many times each named probe was hit over SECONDS, one count a
# line in the order of the names.
batches_over() {
  local seconds=$1 name events=() out=$WORK_DIR/batches.csv
  shift
  for name; do events+=(-e "$BATCH_PROBE_GROUP:$name"); done
  perf stat -a -x, -o "$out" "${events[@]}" -- sleep "$seconds" >/dev/null 2>&1 ||
    fail "perf stat could not count the batches: $(cat "$out" 2>/dev/null)"
  for name; do
    awk -F, -v event="$BATCH_PROBE_GROUP:$name" '
      $3 == event { count = ($1 ~ /^[0-9]+$/) ? $1 : 0; found = 1 }
      END { print found ? count : "?" }' "$out"
  done
}

# cpu_ticks PID: the user and system time of the process, in clock ticks (TICKS_PER_SECOND a
# second). The name in /proc/PID/stat may hold spaces: the fields are counted after it.
cpu_ticks() {
  awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat" 2>/dev/null || echo 0
}
