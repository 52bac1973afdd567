#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The helpers every test script stands on, each run in a script of its own as the tests run
# them: fail stops with status 1 and says why, report_failure goes on and finish then fails,
# wait_exit reads a status even under set -e, nothing started is left running and no folder is
# left behind, two X servers started at once get displays of their own with a window manager
# each, and weston comes up and goes. The verdict is kept apart from the helpers under test, so
# a broken fail or finish cannot pass it.
#
#   helpers-test.sh
# shellcheck disable=SC2016 # the cases' script texts are expanded by the bash that run starts
set -uo pipefail
lib=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Runs the script text $1 in bash with common.sh (or the library $2) sourced, for at most $3
# seconds (30 unless told); its stdout, stderr and status land in $out/stdout, $out/stderr and
# $status.
run() {
  timeout "${3:-30}" bash -c ". '$lib/${2:-common.sh}'; $1" >"$out/stdout" 2>"$out/stderr"
  status=$?
}
# Whether file $1 of the last run holds exactly the lines $2.
holds() { [ "$(cat "$out/$1")" = "$2" ]; }
# Says what the last run did, for a case that failed.
shown() { echo "  status $status; stdout: $(cat "$out/stdout"); stderr: $(cat "$out/stderr")"; }
# Whether no process with the ids that follow is left.
all_gone() { local pid; for pid; do ! kill -0 "$pid" 2>/dev/null || return 1; done; }

fail_stops() {
  run 'echo "$WORK_DIR"; FAIL_PREFIX="trixie: build: "; fail_details() { echo "  program: hello"; }
       fail "no package"; echo "went on"'
  [ "$status" = 1 ] && holds stderr $'FAIL: trixie: build: no package\n  program: hello' &&
    [ "$(wc -l <"$out/stdout")" = 1 ] && [ ! -e "$(cat "$out/stdout")" ]
}

report_failure_goes_on() {
  run 'report_failure "first"; report_failure "second"; echo "went on"; finish; echo "after finish"'
  [ "$status" = 1 ] && holds stdout "went on" &&
    holds stderr $'FAIL: first\nFAIL: second\n2 failure(s)'
}

finish_passes_without_failures() {
  run 'set -e; finish; echo "after finish"'
  [ "$status" = 0 ] && holds stdout "after finish" && holds stderr ""
}

wait_exit_reads_status() {
  run 'set -euo pipefail
       sh -c "exit 3" & wait_exit $! 5; echo "$EXIT_STATUS"
       sh -c "exit 0" & wait_exit $! 5; echo "$EXIT_STATUS"
       sleep 5 & STARTED_PIDS+=($!); wait_exit $! 1; echo "$EXIT_STATUS"'
  [ "$status" = 0 ] && holds stdout $'3\n0\nrunning'
}

wait_for_gives_up() {
  run 'wait_for 3 false || echo "gave up"; touch "$WORK_DIR/here"
       wait_for 3 test -e "$WORK_DIR/here" && echo "found"'
  [ "$status" = 0 ] && holds stdout $'gave up\nfound'
}

require_tools_names_missing() {
  run 'require_tools sh prismora-no-such-tool sh; echo "went on"'
  [ "$status" = 1 ] &&
    holds stderr "FAIL: prismora-no-such-tool is not installed; scripts/install-deps.sh installs it"
}

# Whatever way the script ends (here by a failure), what it started is stopped and its folder
# removed, after the script's own cleanup_more.
exit_cleans_up() {
  run 'cleanup_more() { touch "'"$out"'/cleaned"; }
       sleep 300 & STARTED_PIDS+=($!); sleep 300 & STARTED_PIDS+=($!)
       echo "$WORK_DIR ${STARTED_PIDS[*]}"; fail "stop here"'
  local dir pids
  read -r dir pids <"$out/stdout"
  read -ra pids <<<"$pids"
  [ "$status" = 1 ] && [ "${#pids[@]}" = 2 ] && all_gone "${pids[@]}" && [ ! -e "$dir" ] &&
    [ -e "$out/cleaned" ]
}

# A process that lets the first SIGTERM pass (as a child started a moment before the end may,
# the signal reaching it before its program runs) is sent another, and is stopped all the same.
lost_sigterm_is_sent_again() {
  run 'sh -c "trap \"trap - TERM\" TERM; touch \"$WORK_DIR/ready\"; while :; do sleep 0.1; done" &
       STARTED_PIDS+=($!); echo "$!"; wait_for 50 test -e "$WORK_DIR/ready"; fail "stop here"' \
    common.sh 15
  local pid verdict=1
  read -r pid <"$out/stdout"
  [ "$status" = 1 ] && [ -n "$pid" ] && all_gone "$pid" && verdict=0
  [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null
  return "$verdict"
}

# Two servers started at the same moment: each on a display of its own, of the size asked for,
# managed by a window manager; both gone once their scripts end.
x_servers_of_their_own() {
  local size i
  for i in 1 2; do
    size=$((600 + 40 * i))x480
    bash -c ". '$lib/xserver.sh'; start_x $size
      echo \"\$DISPLAY \$(xdpyinfo | awk '/dimensions:/ {print \$2}') \${STARTED_PIDS[*]}\"
      xprop -root _NET_SUPPORTING_WM_CHECK" >"$out/x$i" 2>"$out/x$i.err" &
  done
  wait
  cat "$out/x1" "$out/x2" >"$out/stdout"
  cat "$out/x1.err" "$out/x2.err" >"$out/stderr"
  local display1 size1 pids1 display2 size2 pids2
  read -r display1 size1 pids1 <"$out/x1"
  read -r display2 size2 pids2 <"$out/x2"
  read -ra pids1 <<<"$pids1"
  read -ra pids2 <<<"$pids2"
  status=0
  [ -n "$display1" ] && [ "$display1" != "$display2" ] && [ "$size1" = 640x480 ] &&
    [ "$size2" = 680x480 ] && grep -q 'window id' "$out/x1" && grep -q 'window id' "$out/x2" &&
    [ "${#pids1[@]}" -gt 0 ] && wait_gone "${pids1[@]}" "${pids2[@]}"
}
# Waits up to two seconds for the processes to be gone (a killed server takes a moment).
wait_gone() { for _ in $(seq 20); do all_gone "$@" && return 0; sleep 0.1; done; return 1; }

weston_comes_and_goes() {
  : >"$out/weston.ini"
  run 'start_weston 320x240 "'"$out"'/weston.ini"; echo "${STARTED_PIDS[*]}"
       test -S "$XDG_RUNTIME_DIR/$WESTON_DISPLAY" && echo "socket"' weston.sh
  local pid
  read -r pid <"$out/stdout"
  [ "$status" = 0 ] && [ "$(sed -n 2p "$out/stdout")" = socket ] && wait_gone "$pid"
}

verdict=0
for case in fail_stops report_failure_goes_on finish_passes_without_failures \
  wait_exit_reads_status wait_for_gives_up require_tools_names_missing exit_cleans_up \
  lost_sigterm_is_sent_again x_servers_of_their_own weston_comes_and_goes; do
  if "$case"; then
    echo "ok: $case"
  else
    echo "FAIL: $case"
    shown
    verdict=1
  fi
done
# The script's status is the verdict.
[ "$verdict" = 0 ]
