#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The Wayland screen modes where the compositor, the memory or the user's setup lets them down:
# - a compositor that never answers at the start (a socket nobody answers, a connection handed
#   over in WAYLAND_SOCKET that nobody answers, sway stopped): --wallpaper, --idle and
#   --wallpaper --list-screens give up after 5 seconds with one line and status 2, and SIGTERM,
#   SIGINT or SIGHUP during the wait ends them with status 0; the window mode's --list-screens
#   gives up too, later, and ends on SIGTERM;
# - a protocol error from the compositor: one line naming the interface and the code, status 1;
# - what cannot start says so in one line of its own, status 2: no XDG_RUNTIME_DIR, a socket
#   path too long, an empty WAYLAND_DISPLAY, --wallpaper with --full-screen, an unknown output
#   named by a lock screen; --wallpaper and --idle with --list-screens list the outputs;
# - the wallpaper takes no pointer input: a click on the desktop over it reaches the desktop;
# - a wallpaper under a full-screen window stays idle when its output changes mode or scale;
# - the idle screensaver goes on a key, the pointer moving or a button even while an idle
#   inhibitor keeps the compositor from saying that the seat is active again, and it covers
#   every output whatever output a lock screen names;
# - an output whose picture does not fit in the memory left gets a warning and no picture, and
#   the others draw on; with no other output the program ends with status 1.
# The compositor going away is in layers.sh.
#
#   faults.sh path/to/prismora
set -uo pipefail
program=${1:?usage: $0 path/to/prismora}
# shellcheck source=../lib/common.sh
. "$(dirname "$0")/../lib/common.sh"
# shellcheck source=../lib/sway.sh
. "$(dirname "$0")/../lib/sway.sh"
# shellcheck source=../lib/swayprogram.sh
. "$(dirname "$0")/../lib/swayprogram.sh"
# shellcheck disable=SC2034 # names the screenshot kept on failure
SWAY_TEST=faults
require_tools python3 wtype prlimit timeout
peers=$(cd "$(dirname "$0")" && pwd)/peers.py

# --- Runs watched side by side. Each is started by launch and known by its name; its output
# is in $WORK_DIR/NAME.out and NAME.err.
declare -A run_pid
# launch NAME COMMAND...: starts COMMAND in the background, with SIGINT's default action (see
# start_program).
launch() {
  local name=$1
  shift
  env --default-signal=INT "$@" >"$WORK_DIR/$name.out" 2>"$WORK_DIR/$name.err" &
  run_pid[$name]=$!
  STARTED_PIDS+=("$!")
}
# all_ended NAME...: each of the runs has ended.
all_ended() {
  local name
  for name in "$@"; do
    process_ended "${run_pid[$name]}" || return 1
  done
}
# settle NAME: sets EXIT_STATUS to the run's status, or to "running" when it has not ended; a
# run still going is killed then (a program stuck in a wait may let SIGTERM pass).
settle() {
  local pid=${run_pid[$1]}
  EXIT_STATUS=running
  if process_ended "$pid"; then
    EXIT_STATUS=0
    wait "$pid" || EXIT_STATUS=$?
  else
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
}
# ended_how STATUS: the status as read by a person: a signal that ended the process is named.
ended_how() {
  if [[ $1 =~ ^[0-9]+$ ]] && [ "$1" -gt 128 ]; then
    echo "$1 (SIG$(kill -l $(($1 - 128))))"
  else
    echo "$1"
  fi
}
# said NAME: what the run wrote, stdout then stderr, on one line.
said() {
  cat "$WORK_DIR/$1.out" "$WORK_DIR/$1.err" | tr '\n' '|'
}
# one_line NAME PATTERN...: the run wrote nothing on stdout and one line on stderr, which starts
# with "prismora: " and matches each PATTERN (grep -E).
one_line() {
  local name=$1 pattern
  shift
  [ ! -s "$WORK_DIR/$name.out" ] && [ "$(wc -l <"$WORK_DIR/$name.err")" = 1 ] &&
    grep -q '^prismora: ' "$WORK_DIR/$name.err" || return 1
  for pattern in "$@"; do
    grep -qE -- "$pattern" "$WORK_DIR/$name.err" || return 1
  done
}
# tenths_since NANOSECONDS: the tenths of a second since then (date +%s%N).
tenths_since() {
  echo $((($(date +%s%N) - $1) / 100000000))
}

# The starts that wait for the compositor, and the signals that end the wait: each signal meets
# each stand-in and each start once (signal number (stand-in + start) mod 3).
waiting_starts=("--wallpaper" "--idle 5" "--wallpaper --list-screens")
ending_signals=(TERM INT HUP)
# start_against STAND-IN NAME ARG...: a run of the program against a compositor that does not
# answer: "socket", a socket in the runtime folder that accepts and never answers; "handed", a
# connection handed over in WAYLAND_SOCKET whose other end never answers; "stopped", sway
# stopped by SIGSTOP.
start_against() {
  local stand_in=$1 name=$2
  shift 2
  case $stand_in in
  socket)
    launch "$name" env -i LANG=C.UTF-8 PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$silent_dir" \
      WAYLAND_DISPLAY=silent "$program" "$@" ;;
  handed)
    launch "$name" env -i LANG=C.UTF-8 PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$silent_dir" \
      python3 "$peers" silent-socket "$program" "$@" ;;
  stopped)
    launch "$name" "${SESSION[@]}" "$prismora" "$@" ;;
  esac
}
# expect_give_up STAND-IN...: against each stand-in, each waiting start is run twice: left
# alone it gives up within 8 seconds with one line and status 2; signalled one second after its
# start it ends within 2 seconds with status 0.
expect_give_up() {
  local stand_ins=("$@") stand_in i j start alone=() signalled=() name signal args
  start=$(date +%s%N)
  for ((i = 0; i < ${#stand_ins[@]}; i++)); do
    stand_in=${stand_ins[i]}
    for ((j = 0; j < ${#waiting_starts[@]}; j++)); do
      read -ra args <<<"${waiting_starts[j]}"
      start_against "$stand_in" "$stand_in-$j-alone" "${args[@]}"
      start_against "$stand_in" "$stand_in-$j-${ending_signals[(i + j) % 3]}" "${args[@]}"
      alone+=("$stand_in-$j-alone")
      signalled+=("$stand_in-$j-${ending_signals[(i + j) % 3]}")
    done
  done
  sleep 1
  for name in "${signalled[@]}"; do
    process_ended "${run_pid[$name]}" || kill "-${name##*-}" "${run_pid[$name]}"
  done
  wait_for 20 all_ended "${signalled[@]}"
  for name in "${signalled[@]}"; do
    settle "$name"
    j=${name#*-}
    j=${j%%-*}
    signal=SIG${name##*-}
    if [ "$EXIT_STATUS" = 0 ]; then
      echo "ok: ${name%%-*}: $signal one second into ${waiting_starts[j]}'s wait ends it with status 0"
    else
      report_failure "${name%%-*}: $signal one second into ${waiting_starts[j]}'s wait: status $(ended_how "$EXIT_STATUS") two seconds later; it said: $(said "$name")"
    fi
  done
  wait_for $((80 - $(tenths_since "$start"))) all_ended "${alone[@]}"
  for name in "${alone[@]}"; do
    settle "$name"
    j=${name#*-}
    j=${j%%-*}
    if [ "$EXIT_STATUS" = 2 ] && one_line "$name" 'did not answer within 5 seconds'; then
      echo "ok: ${name%%-*}: ${waiting_starts[j]} gives up: $(said "$name")"
    else
      report_failure "${name%%-*}: ${waiting_starts[j]}: status $(ended_how "$EXIT_STATUS") $(tenths_since "$start") tenths of a second after the start, not 2 after one line 'did not answer within 5 seconds'; it said: $(said "$name")"
    fi
  done
}

# --- No compositor that answers: stand-ins in a runtime folder of the test's own.
silent_dir=$WORK_DIR/silent
mkdir -m 700 "$silent_dir"
python3 "$peers" silent "$silent_dir/silent" >"$WORK_DIR/silent.log" 2>&1 &
STARTED_PIDS+=("$!")
python3 "$peers" refuse "$silent_dir/refusing" 1 3 "the stand-in refuses" \
  >"$WORK_DIR/refusing.log" 2>&1 &
STARTED_PIDS+=("$!")
wait_for 50 test -S "$silent_dir/silent" -a -S "$silent_dir/refusing" ||
  fail "the stand-in compositors do not listen: $(cat "$WORK_DIR/silent.log" "$WORK_DIR/refusing.log")"

# The window mode makes the toolkit's own connection; it gives up later than the screen modes,
# within about 20 seconds (22 are given). Left alone, it is watched to its end in the
# background while the other cases run (killed after 25 s): window-alone.end gets its status
# and how long it ran, in tenths of a second.
(
  start=$(date +%s%N)
  timeout -s KILL 25 env -i LANG=C.UTF-8 PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$silent_dir" \
    WAYLAND_DISPLAY=silent QT_QPA_PLATFORM=wayland "$program" --list-screens \
    >"$WORK_DIR/window-alone.out" 2>"$WORK_DIR/window-alone.err"
  echo "$? $(tenths_since "$start")" >"$WORK_DIR/window-alone.end.new"
  mv "$WORK_DIR/window-alone.end.new" "$WORK_DIR/window-alone.end"
) &
launch window-TERM env -i LANG=C.UTF-8 PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$silent_dir" \
  WAYLAND_DISPLAY=silent QT_QPA_PLATFORM=wayland "$program" --list-screens
sleep 1
process_ended "${run_pid[window-TERM]}" || kill -TERM "${run_pid[window-TERM]}"
wait_for 20 all_ended window-TERM
settle window-TERM
if [ "$EXIT_STATUS" = 0 ]; then
  echo "ok: socket: SIGTERM one second into the window mode's wait ends --list-screens with status 0"
else
  report_failure "socket: SIGTERM one second into the window mode's wait for --list-screens: status $(ended_how "$EXIT_STATUS") two seconds later; it said: $(said window-TERM)"
fi

expect_give_up socket handed

# A protocol error from the compositor: the interface of the object it names and the code, in
# one line of the program's own, and status 1.
for start in "--wallpaper" "--idle 5"; do
  read -ra args <<<"$start"
  launch refused env -i LANG=C.UTF-8 PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$silent_dir" \
    WAYLAND_DISPLAY=refusing "$program" "${args[@]}"
  wait_for 50 all_ended refused
  settle refused
  if [ "$EXIT_STATUS" = 1 ] &&
    one_line refused 'protocol error' 'wl_display' '(^|[^0-9])3([^0-9]|$)'; then
    echo "ok: a protocol error at $start's start: $(said refused)"
  else
    report_failure "a protocol error (wl_display, code 3) at $start's start: status $(ended_how "$EXIT_STATUS"), not 1 after one line naming it; it said: $(said refused)"
  fi
done

# What the environment gets wrong, in one line of the program's own (not the Wayland library's
# as well) and status 2.
long_name=wayland-$(printf '%0120d' 0)
expect_refusal "--wallpaper, XDG_RUNTIME_DIR unset" '^prismora: .*XDG_RUNTIME_DIR' \
  timeout 10 env -i LANG=C.UTF-8 WAYLAND_DISPLAY=wayland-0 "$program" --wallpaper
expect_refusal "--idle 5, XDG_RUNTIME_DIR unset" '^prismora: .*XDG_RUNTIME_DIR' \
  timeout 10 env -i LANG=C.UTF-8 WAYLAND_DISPLAY=wayland-0 "$program" --idle 5
expect_refusal "--wallpaper, a socket path longer than 107 bytes" '^prismora: .*too long' \
  timeout 10 env -i LANG=C.UTF-8 XDG_RUNTIME_DIR="$silent_dir" WAYLAND_DISPLAY="$long_name" \
  "$program" --wallpaper
expect_refusal "--wallpaper, WAYLAND_DISPLAY empty" \
  "^prismora: .*\('wayland-0'.*WAYLAND_DISPLAY is empty\|WAYLAND_DISPLAY is empty.*'wayland-0'\)" \
  timeout 10 env -i LANG=C.UTF-8 XDG_RUNTIME_DIR="$silent_dir" WAYLAND_DISPLAY= \
  "$program" --wallpaper

# --- On sway. Without focus following the mouse, only a click moves the focus to another
# output. The seat gets a pointer and a keyboard that stay, as a desktop's has (sway's headless
# seat has none; wtype's keyboard lasts one key), and the pointer waits over HEADLESS-2, away
# from the corners that the checks read.
start_sway 2 "focus_follows_mouse no"
cp "$program" "$SWAY_USER_DIR/prismora"
cp "$peers" "$SWAY_USER_DIR/peers.py"
prismora=$SWAY_USER_DIR/prismora
"${SESSION[@]}" python3 "$SWAY_USER_DIR/peers.py" devices >"$WORK_DIR/devices.log" 2>&1 &
STARTED_PIDS+=("$!")
wait_for 50 grep -q ready "$WORK_DIR/devices.log" ||
  fail "no pointer and keyboard for the seat: $(cat "$WORK_DIR/devices.log")"
"${SESSION[@]}" swaymsg -q seat - cursor set 1920 360 || fail "sway cannot move the pointer"

# --list-screens with a screen mode lists the outputs, as it does alone. The scale as a number
# is written (sway's 1.0 is 1).
listed=$(sway_outputs | awk '{ $3 = sprintf("%g", $3); print }' | sort)
launch list-wallpaper "${SESSION[@]}" "$prismora" --wallpaper --list-screens
launch list-idle "${SESSION[@]}" "$prismora" --idle 5 --list-screens
launch wallpaper-full-screen "${SESSION[@]}" "$prismora" --wallpaper --full-screen
wait_for 50 all_ended list-wallpaper list-idle wallpaper-full-screen
for name in list-wallpaper list-idle; do
  settle "$name"
  if [ "$EXIT_STATUS" = 0 ] && [ "$(sort "$WORK_DIR/$name.out")" = "$listed" ]; then
    echo "ok: ${name#list-}: --list-screens lists the outputs: $(said "$name")"
  else
    report_failure "--${name#list-} --list-screens: status $(ended_how "$EXIT_STATUS") with 5 s given, not 0 after the outputs ($(echo "$listed" | tr '\n' '|')); it said: $(said "$name")"
  fi
done
settle wallpaper-full-screen
# A usage error: its line, and the line that points to --help.
if [ "$EXIT_STATUS" = 2 ] && [ ! -s "$WORK_DIR/wallpaper-full-screen.out" ] &&
  [ "$(head -n 1 "$WORK_DIR/wallpaper-full-screen.err" | grep -c '^prismora: .*--full-screen')" = 1 ] &&
  [ "$(sed 1d "$WORK_DIR/wallpaper-full-screen.err")" = "Try 'prismora --help' for more information." ]; then
  echo "ok: --wallpaper --full-screen is refused: $(said wallpaper-full-screen)"
else
  report_failure "--wallpaper --full-screen: status $(ended_how "$EXIT_STATUS") with 5 s given, not 2 after a usage error; it said: $(said wallpaper-full-screen)"
fi
expect_refusal "--wallpaper, SWAYLOCK_PLUGIN_OUTPUT_NAME=DP-9" \
  '^prismora: .*SWAYLOCK_PLUGIN_OUTPUT_NAME' \
  timeout 10 "${SESSION[@]}" SWAYLOCK_PLUGIN_OUTPUT_NAME=DP-9 "$prismora" --wallpaper

# sway stopped: its socket takes the connection, and nothing answers.
kill -STOP "$SWAY_PID"
expect_give_up stopped
kill -CONT "$SWAY_PID"
wait_while_running "$SWAY_PID" 50 "${SESSION[@]}" swaymsg -t get_version ||
  fail "sway does not answer again after SIGCONT"

# The window mode's wait, left alone, has had its time.
wait_for 250 test -e "$WORK_DIR/window-alone.end"
status=running tenths='?'
read -r status tenths 2>/dev/null <"$WORK_DIR/window-alone.end"
if [ "$status" = 2 ] && [ "$tenths" -le 220 ] && one_line window-alone 'did not answer within'; then
  echo "ok: socket: the window mode's --list-screens gives up after $tenths tenths of a second: $(said window-alone)"
else
  report_failure "socket: the window mode's --list-screens: status $(ended_how "$status") after $tenths tenths of a second, not 2 within 22 s after one line 'did not answer within'; it said: $(said window-alone)"
fi

# --- The wallpaper takes no pointer input: a click on the desktop over it reaches the desktop,
# which sway answers by focusing that output's workspace. Where the wallpaper took the pointer,
# the click would go to it, and the focus stay where it was.
focused_output() {
  "${SESSION[@]}" swaymsg -r -t get_workspaces | jq -r '.[] | select(.focused) | .output'
}
# click_on_headless_2: focuses HEADLESS-1, then clicks in the middle of HEADLESS-2.
click_on_headless_2() {
  "${SESSION[@]}" swaymsg -q focus output HEADLESS-1 &&
    "${SESSION[@]}" swaymsg -q seat - cursor set 1920 360 &&
    "${SESSION[@]}" swaymsg -q seat - cursor press button1 &&
    "${SESSION[@]}" swaymsg -q seat - cursor release button1
}
click_on_headless_2 || fail "sway cannot click"
[ "$(focused_output)" = HEADLESS-2 ] ||
  fail "a click on the empty desktop does not focus HEADLESS-2 ($(focused_output) is): sway behaves otherwise, and the wallpaper's check cannot tell anything"
start_program --wallpaper --background black
wait_while_running "$program_pid" 150 wallpaper_on HEADLESS-2 || fail "no wallpaper on HEADLESS-2 after 15 s"
click_on_headless_2 || fail "sway cannot click"
if [ "$(focused_output)" = HEADLESS-2 ]; then
  echo "ok: a click on the wallpaper reaches the desktop (HEADLESS-2 is focused)"
else
  report_failure "a click on the wallpaper went to the wallpaper: $(focused_output), not HEADLESS-2, is focused"
fi
end_process "$program_pid"
wait "$program_pid" 2>/dev/null

# --- Unseen stays unseen: a wallpaper under a full-screen window draws nothing, and its output
# changing mode or scale underneath does not start it again (the window covers it still); the
# window closed, it draws again.
start_program --wallpaper --background black --screen HEADLESS-1
wait_while_running "$program_pid" 150 wallpaper_on HEADLESS-1 || fail "no wallpaper on HEADLESS-1 after 15 s"
launch cover "${SESSION[@]}" QT_QPA_PLATFORM=wayland "$prismora" --full-screen --screen HEADLESS-1
wait_while_running "${run_pid[cover]}" 150 full_screen_at "${run_pid[cover]}" 0 ||
  fail "the window does not cover HEADLESS-1"
sleep 2
covered=$(ticks_over 3)
[ "$covered" -le 6 ] ||
  report_failure "under a full-screen window the wallpaper uses $covered CPU ticks in 3 s (at most 6)"
for change in "mode 1024x768" "scale 2"; do
  read -ra words <<<"$change"
  "${SESSION[@]}" swaymsg -q output HEADLESS-1 "${words[@]}" || fail "sway cannot set HEADLESS-1's $change"
  sleep 2
  full_screen_at "${run_pid[cover]}" 0 >/dev/null || fail "after $change the window no longer covers HEADLESS-1"
  ticks=$(ticks_over 3)
  if [ "$ticks" -le 6 ]; then
    echo "ok: HEADLESS-1 set to $change under the window: the wallpaper uses $ticks CPU ticks in 3 s"
  else
    report_failure "HEADLESS-1 set to $change under the window: the wallpaper uses $ticks CPU ticks in 3 s (at most 6)"
  fi
done
end_process "${run_pid[cover]}"
settle cover
sleep 1
again=$(ticks_over 2)
shot HEADLESS-1 "$WORK_DIR/before.png"
sleep 0.5
shot HEADLESS-1 "$WORK_DIR/after.png"
if [ "$again" -gt 0 ] && wallpaper_on HEADLESS-1 &&
  ! compare -metric AE "$WORK_DIR/before.png" "$WORK_DIR/after.png" null: 2>/dev/null; then
  echo "ok: the window closed, the wallpaper draws again ($again CPU ticks in 2 s, the picture changes)"
else
  report_failure "the window closed, the wallpaper uses $again CPU ticks in 2 s, and its picture does not change"
fi
end_process "$program_pid"
wait "$program_pid" 2>/dev/null
"${SESSION[@]}" swaymsg -q output HEADLESS-1 mode 1280x720 scale 1

# --- The idle screensaver goes on its own input. A window whose idle inhibitor is taken while
# the screensaver shows (sway's inhibit_idle, on the window by its process) keeps sway from
# saying that the seat is active again; a key, the pointer moving and a button each hide the
# screensaver all the same, within a second. Each is tried with a screensaver of its own.
idle_colour=336699
"${SESSION[@]}" swaymsg -q focus output HEADLESS-1
launch inhibitor "${SESSION[@]}" QT_QPA_PLATFORM=wayland "$prismora" --background black
wait_while_running "${run_pid[inhibitor]}" 150 window_visible "${run_pid[inhibitor]}" ||
  fail "the window does not show"
inhibiting() {
  "${SESSION[@]}" swaymsg -r -t get_tree | jq -e --argjson pid "${run_pid[inhibitor]}" \
    '[.. | objects | select(.pid? == $pid and .inhibit_idle == true)] | length == 1'
}
# give_input KIND: a key, the pointer moving, or a button pressed and released.
give_input() {
  case $1 in
  "a key") "${SESSION[@]}" wtype -k Shift_L ;;
  "the pointer moving") "${SESSION[@]}" swaymsg -q seat - cursor move 5 5 ;;
  "a button")
    "${SESSION[@]}" swaymsg -q seat - cursor press button1 &&
      "${SESSION[@]}" swaymsg -q seat - cursor release button1 ;;
  esac
}
hidden() { ! covered_on HEADLESS-1; }
for input in "a key" "the pointer moving" "a button"; do
  "${SESSION[@]}" swaymsg -q seat - cursor set 1920 360
  start_program --idle 2 --background "#$idle_colour"
  if ! wait_while_running "$program_pid" 60 covered_on HEADLESS-1; then
    report_failure "$input: the idle screensaver does not show after 6 s; it said: $(tr '\n' '|' <"$WORK_DIR/prismora.log")"
  else
    "${SESSION[@]}" swaymsg -q "[pid=${run_pid[inhibitor]}] inhibit_idle open"
    wait_for 20 inhibiting || fail "sway does not take the window's idle inhibitor"
    give_input "$input" || fail "$input cannot be given"
    if wait_while_running "$program_pid" 10 hidden; then
      echo "ok: an idle inhibitor taken, $input hides the idle screensaver within a second"
    else
      report_failure "an idle inhibitor taken, $input does not hide the idle screensaver within a second"
    fi
    "${SESSION[@]}" swaymsg -q "[pid=${run_pid[inhibitor]}] inhibit_idle none"
  fi
  end_process "$program_pid"
  wait "$program_pid" 2>/dev/null
done
end_process "${run_pid[inhibitor]}"
settle inhibitor

# A lock screen's output name is for a wallpaper; the idle screensaver covers every output.
launch idle-named "${SESSION[@]}" SWAYLOCK_PLUGIN_OUTPUT_NAME=HEADLESS-2 "$prismora" --idle 2 \
  --background "#$idle_colour"
if ! wait_while_running "${run_pid[idle-named]}" 60 covered_on HEADLESS-2; then
  report_failure "SWAYLOCK_PLUGIN_OUTPUT_NAME=HEADLESS-2: the idle screensaver does not cover HEADLESS-2 after 6 s"
elif covered_on HEADLESS-1; then
  echo "ok: SWAYLOCK_PLUGIN_OUTPUT_NAME=HEADLESS-2: the idle screensaver covers HEADLESS-1 too"
else
  report_failure "SWAYLOCK_PLUGIN_OUTPUT_NAME=HEADLESS-2: the idle screensaver covers HEADLESS-2 only"
fi
end_process "${run_pid[idle-named]}"
settle idle-named

# --- Memory refused. The program's address space is capped (prlimit --as) at what it takes
# drawing on both outputs at 1280x720, plus 64 MiB: room enough at that size, where a picture
# and its two frame buffers take 11 MiB an output, but not for an output of 7680x4320, where
# each of the three takes 127 MiB. The cap is measured here, not fixed: most of the address
# space is the toolkit's libraries and each drawing thread's stack and malloc arena (about
# 240 MB with one output, 330 MB with two, on two cores), which grows with the cores.
start_program --wallpaper --background black
for output in HEADLESS-1 HEADLESS-2; do
  wait_while_running "$program_pid" 150 wallpaper_on "$output" || fail "no wallpaper on $output after 15 s"
done
sleep 1
peak=$(awk '/^VmPeak:/ {print $2}' "/proc/$program_pid/status")
end_process "$program_pid"
wait "$program_pid" 2>/dev/null
limit=$(((peak + 64 * 1024) * 1024))
echo "ok: the wallpaper on two outputs of 1280x720 takes $peak kB of address space: capped at $limit bytes"
"${SESSION[@]}" swaymsg -q output HEADLESS-2 mode 7680x4320 || fail "sway cannot set HEADLESS-2 to 7680x4320"
# The middle of HEADLESS-2, where a rosette would grow.
middle_of_headless_2() {
  "${SESSION[@]}" grim -g "4800,1980 640x360" - >"$WORK_DIR/middle.png" 2>/dev/null &&
    colours "$WORK_DIR/middle.png"
}
launch capped "${SESSION[@]}" prlimit --as="$limit" "$prismora" --wallpaper --background black
wait_while_running "${run_pid[capped]}" 100 grep -q 7680x4320 "$WORK_DIR/capped.err"
sleep 1
if process_ended "${run_pid[capped]}"; then
  settle capped
  report_failure "capped, with HEADLESS-2 at 7680x4320: the program ended with status $(ended_how "$EXIT_STATUS"); it said: $(said capped)"
else
  if one_line capped 'HEADLESS-2' '7680x4320'; then
    echo "ok: capped, HEADLESS-2 at 7680x4320 is refused its picture: $(said capped)"
  else
    report_failure "capped, with HEADLESS-2 at 7680x4320: not one line naming HEADLESS-2 and 7680x4320; it said: $(said capped)"
  fi
  # sway draws the 7680x4320 output with pixman: its frames, and so HEADLESS-1's frame
  # callbacks, may come late for a while; HEADLESS-1 is given 20 tries (some 15 s) to show a change.
  changes_on_headless_1() {
    shot HEADLESS-1 "$WORK_DIR/before.png" && sleep 0.5 && wallpaper_on HEADLESS-1 &&
      ! compare -metric AE "$WORK_DIR/before.png" "$WORK_DIR/HEADLESS-1.png" null: 2>/dev/null
  }
  if wait_while_running "${run_pid[capped]}" 20 changes_on_headless_1; then
    echo "ok: capped, HEADLESS-1 draws on"
  else
    report_failure "capped, with HEADLESS-2 at 7680x4320: HEADLESS-1 shows no wallpaper that changes in 20 tries; it said: $(said capped)"
  fi
  if [ "$(middle_of_headless_2)" = 1 ]; then
    echo "ok: capped, HEADLESS-2 is left without a picture"
  else
    report_failure "capped: the middle of HEADLESS-2 shows $(middle_of_headless_2) colours, not sway's empty background"
  fi
  end_process "${run_pid[capped]}"
  settle capped
fi
launch capped-alone "${SESSION[@]}" prlimit --as="$limit" "$prismora" --wallpaper \
  --background black --screen HEADLESS-2
wait_for 100 all_ended capped-alone
settle capped-alone
if [ "$EXIT_STATUS" = 1 ] && one_line capped-alone 'HEADLESS-2' '7680x4320'; then
  echo "ok: capped, on HEADLESS-2 alone at 7680x4320 the program ends with status 1: $(said capped-alone)"
else
  report_failure "capped, on HEADLESS-2 alone at 7680x4320: status $(ended_how "$EXIT_STATUS"), not 1 within 10 s after one line naming the output and its size; it said: $(said capped-alone)"
fi
"${SESSION[@]}" swaymsg -q output HEADLESS-2 mode 1280x720
finish
