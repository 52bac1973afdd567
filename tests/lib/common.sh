# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# shellcheck shell=bash

# Shared by the test scripts, the benchmarks and the tools: one way to report a failure, to wait,
# and to leave nothing behind. Source it. It makes WORK_DIR, a folder of the script's own; on
# exit it stops the processes listed in STARTED_PIDS (the last started first), runs the script's
# function cleanup_more when it defines one, and removes WORK_DIR. Sourcing it again changes
# nothing.

[ -z "${PRISMORA_TEST_COMMON:-}" ] || return 0
PRISMORA_TEST_COMMON=1

# fail MESSAGE: a check failed and what follows cannot go on. Prints "FAIL: MESSAGE" on stderr
# (after FAIL_PREFIX, when the script sets one), then what the script's function fail_details
# prints when it defines one (a program's log, say), and ends the script with status 1.
fail() {
  echo "FAIL: ${FAIL_PREFIX:-}$*" >&2
  if declare -F fail_details >/dev/null; then fail_details >&2; fi
  exit 1
}

# report_failure MESSAGE: a check failed, and the checks after it still tell something. Prints
# the message as fail does, counts it and returns; finish ends the script once they have run.
FAILURES=0
report_failure() {
  echo "FAIL: ${FAIL_PREFIX:-}$*" >&2
  FAILURES=$((FAILURES + 1))
}

# finish: ends the script with status 1 when report_failure counted any failure; else returns.
finish() {
  if [ "$FAILURES" -ne 0 ]; then
    echo "${FAIL_PREFIX:-}$FAILURES failure(s)" >&2
    exit 1
  fi
}

# require_tools TOOL...: fails, naming it, when one of the tools is not installed. The tools are
# part of the test setup, never optional: scripts/install-deps.sh installs them.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null ||
      fail "$tool is not installed; scripts/install-deps.sh installs it"
  done
}

# wait_for TENTHS COMMAND...: waits up to TENTHS tenths of a second for COMMAND (its output
# discarded) to succeed; returns 1 when it never did.
wait_for() {
  wait_while_running $$ "$@"
}

# wait_while_running PID TENTHS COMMAND...: as wait_for, but gives up as soon as the process PID
# (a server being started, say) has ended.
wait_while_running() {
  local pid=$1 tenths=$2
  shift 2
  for _ in $(seq "$tenths"); do
    "$@" >/dev/null 2>&1 && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# wait_exit PID [SECONDS]: waits up to SECONDS (5 unless told) for the process, a child of this
# shell, to end. Sets EXIT_STATUS to its exit status, or to "running" when it has not ended.
# shellcheck disable=SC2034 # EXIT_STATUS is for the scripts that source this file
wait_exit() {
  local pid=$1 seconds=${2:-5}
  EXIT_STATUS=running
  for _ in $(seq $((seconds * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      EXIT_STATUS=0
      wait "$pid" || EXIT_STATUS=$?
      return 0
    fi
    sleep 0.1
  done
}

# expect_refusal WHAT PATTERN COMMAND...: COMMAND ends with status 2 after one line that matches
# PATTERN (grep), as the program does where what it was asked for cannot start. Reports a
# failure otherwise.
expect_refusal() {
  local what=$1 pattern=$2 status lines out=$WORK_DIR/refusal.out
  shift 2
  "$@" >"$out" 2>&1
  status=$?
  lines=$(wc -l <"$out")
  if [ "$status" = 2 ] && [ "$lines" = 1 ] && grep -q -- "$pattern" "$out"; then
    echo "ok: $what: $(cat "$out")"
  else
    report_failure "$what: status $status, $lines line(s): $(cat "$out")"
  fi
}

# catches PID SIGNAL_NUMBER: whether the process has a handler of that signal in place (its
# SigCgt mask in /proc): a program ready to end cleanly on SIGTERM, say.
catches() {
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (((0x$mask >> ($2 - 1)) & 1))
}

# stop_started: stops the processes in STARTED_PIDS, the last started first, each ended before
# the next is stopped: a program ends before its window manager and X server go away under it.
STARTED_PIDS=()
stop_started() {
  local i
  for ((i = ${#STARTED_PIDS[@]} - 1; i >= 0; i--)); do
    end_process "${STARTED_PIDS[i]}"
    wait "${STARTED_PIDS[i]}" 2>/dev/null || true
  done
  STARTED_PIDS=()
}

# end_process PID: sends the process SIGTERM until it has ended, once a second, and SIGKILL when
# it still runs after 20 seconds. Once is not enough for a child started a moment ago: bash
# drops a SIGTERM that reaches the child between its fork and the exec of the program, and the
# program then runs on, untouched.
end_process() {
  local pid=$1
  for _ in $(seq 20); do
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 10); do
      process_ended "$pid" && return 0
      sleep 0.1
    done
  done
  kill -KILL "$pid" 2>/dev/null || true
}

# process_ended PID: whether the process is gone or has ended and waits to be reaped.
process_ended() {
  local state
  state=$(awk '{ sub(/.*\) /, ""); print $1 }' "/proc/$1/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

WORK_DIR=$(mktemp -d)
# colours FILE: how many colours the picture holds.
colours() {
  convert "$1" -alpha off -format '%k' info:
}

# session_user_dir DIR: DIR as the home (DIR/home) and runtime folder (DIR/runtime, the user's
# alone) of a session's user, inside a work folder that user may pass through but not list.
session_user_dir() {
  mkdir -p "$1/home" "$1/runtime"
  chmod 711 "$WORK_DIR"
  chmod 755 "$1"
  chmod 700 "$1/runtime"
}
cleanup() {
  stop_started
  wait 2>/dev/null || true
  if declare -F cleanup_more >/dev/null; then cleanup_more || true; fi
  # KEEP_WORK=PREFIX keeps a copy of the work folder (logs, screenshots) as PREFIX.PID.
  if [ -n "${KEEP_WORK:-}" ]; then cp -r "$WORK_DIR" "$KEEP_WORK.$$" 2>/dev/null || true; fi
  rm -rf "$WORK_DIR"
}
trap cleanup EXIT

# Sets PRIVATE_DEV to a command prefix that runs what follows (as root) in a mount namespace of
# its own whose /dev holds only the devices a desktop session uses: where /dev is closed to
# other users, a compositor or daemon run as an unprivileged user still finds them there. The
# real devices stay reachable for the bind mounts under $WORK_DIR/devices. No fork: the process
# started is the command itself, which a signal then reaches.
PRIVATE_DEV=()
private_dev_prefix() {
  mkdir -p "$WORK_DIR/devices"
  # shellcheck disable=SC2016 # expanded by the shell in the namespace
  local script='
    mount --bind /dev "$DEVICES" || exit 1
    mount -t tmpfs -o mode=755 none /dev || exit 1
    for device in null zero full random urandom tty; do
      touch "/dev/$device" && mount --bind "$DEVICES/$device" "/dev/$device" || exit 1
    done
    mkdir -m 1777 /dev/shm && mount -t tmpfs -o mode=1777 none /dev/shm || exit 1
    exec "$@"'
  # shellcheck disable=SC2034 # PRIVATE_DEV is for the scripts that source this file
  PRIVATE_DEV=(env DEVICES="$WORK_DIR/devices" unshare -m --propagation private sh -c "$script"
    session)
}
