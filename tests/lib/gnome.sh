# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# shellcheck shell=bash

# A GNOME Shell session for the tests: the shell headless (its own virtual monitors, no X
# server), run as the user nobody when the test runs as root, with a /dev of its own and a
# tmpfs over /run/systemd in a private mount namespace (it then finds no login manager and does
# without one), a private system bus and session bus of its own, and its settings in memory
# (nothing is written to the user's settings). --unsafe-mode lets the tests evaluate JavaScript
# in the shell and take screenshots over the bus. Source common.sh first, then this file.
#
#   start_gnome MONITORS
#
# starts it with MONITORS virtual monitors of 1280x720 side by side and the overview hidden. It
# sets GNOME_USER_DIR (a folder the user may read: copy programs there), GNOME_PID, and
# SESSION: the command prefix that runs what follows as the user, in the session's environment
# (WAYLAND_DISPLAY, DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR), and GNOME_CALL, a lighter one
# for the calls on the session bus (as the user, without a /dev of its own). The shell's output
# goes to $WORK_DIR/gnome.log.

require_tools gnome-shell gdbus dbus-daemon setpriv unshare

# The system bus is a private one that lets anyone own any name and call anything, and starts
# no service on demand: the shell finds none of the system's services there and does without.
GNOME_SYSTEM_BUS_CONFIG=$(dirname "${BASH_SOURCE[0]}")/../power/bus.conf

# What runs as the first process of the session's own process namespace (as root, in a mount
# namespace of its own): the session bus and the shell, started as the user by the command
# prefix given as arguments. SIGTERM ends the shell, then the bus; when it ends, the kernel ends
# every process left in the namespace (services the bus started on demand, clients the shell
# started), so none outlives the session.
# shellcheck disable=SC2016 # expanded by the shell in the namespace
GNOME_SESSION_SCRIPT='
if [ -n "$GNOME_HIDE_LOGIND" ]; then mount -t tmpfs -o mode=755 none /run/systemd || exit 1; fi
"$@" dbus-daemon --session --nofork --nopidfile --address="$GNOME_SESSION_BUS" &
bus=$!
for _ in $(seq 100); do
  [ -S "${GNOME_SESSION_BUS#unix:path=}" ] && break
  sleep 0.1
done
# shellcheck disable=SC2086 # the monitors, as words
"$@" DBUS_SESSION_BUS_ADDRESS="$GNOME_SESSION_BUS" DBUS_SYSTEM_BUS_ADDRESS="$GNOME_SYSTEM_BUS" \
  GSETTINGS_BACKEND=memory gnome-shell --headless --wayland --no-x11 --unsafe-mode $GNOME_MONITORS &
shell=$!
trap "kill -TERM $shell; wait $shell; kill -TERM $bus; wait $bus; exit 0" TERM
wait $shell
kill -TERM $bus
wait $bus'

# start_gnome MONITORS: as told at the top. GNOME Shell 43 now and then never finishes starting
# (about one start in ten on a quiet machine here, more while another job runs): it starts
# ibus-daemon with JavaScript run in the forked child before the exec, and the child can wait
# for ever on a lock that another thread of the shell held at the fork. Such a start is ended
# and the shell started again, up to four starts; after four the test is skipped (status 77)
# with a line saying why, since nothing of prismora could be tried.
start_gnome() {
  local before=${#STARTED_PIDS[@]} i start
  for ((start = 1; start <= 4; start++)); do
    gnome_start_once "$1" && return 0
    echo "GNOME Shell did not finish starting (start $start of 4)" >&2
    for ((i = ${#STARTED_PIDS[@]} - 1; i >= before; i--)); do
      end_process "${STARTED_PIDS[i]}"
      wait "${STARTED_PIDS[i]}" 2>/dev/null || true
      unset 'STARTED_PIDS[i]'
    done
    rm -rf "$WORK_DIR/user"
  done
  echo "SKIP: GNOME Shell did not finish starting in four starts (its own start of the input" \
    "method daemon hung): nothing of prismora was tried"
  exit 77
}

# gnome_start_once MONITORS: starts the session; returns 1 when the shell does not answer
# within 30 s, stops answering, or shows another number of monitors.
gnome_start_once() {
  local monitors=$1 i system_bus out
  GNOME_USER_DIR=$WORK_DIR/user
  local runtime=$GNOME_USER_DIR/runtime
  session_user_dir "$GNOME_USER_DIR"
  out=$(dbus-daemon --config-file="$GNOME_SYSTEM_BUS_CONFIG" --fork --print-address=1 \
    --print-pid=1 2>/dev/null) || fail "no private system bus"
  STARTED_PIDS+=("${out##*$'\n'}")
  system_bus=${out%%$'\n'*}
  local session_bus=unix:path=$runtime/bus monitor_options=""
  for ((i = 0; i < monitors; i++)); do
    monitor_options+=" --virtual-monitor 1280x720"
  done

  # A desktop session's UTF-8 locale: without it the toolkit warns at every start.
  local as_user=(env -i HOME="$GNOME_USER_DIR/home" XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin
    LANG=C.UTF-8)
  GNOME_CALL=("${as_user[@]}" DBUS_SESSION_BUS_ADDRESS="$session_bus")
  if [ "$(id -u)" = 0 ]; then
    chown -R nobody:nogroup "$GNOME_USER_DIR/home" "$runtime"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${as_user[@]}")
    GNOME_CALL=("${as_user[@]}" DBUS_SESSION_BUS_ADDRESS="$session_bus")
    private_dev_prefix
    as_user=("${PRIVATE_DEV[@]}" "${as_user[@]}")
    # The shell asks logind for its session where /run/systemd/seats exists, and gives up
    # without one: the tmpfs hides it, and the shell runs without a login manager.
    GNOME_HIDE_LOGIND=1 GNOME_SESSION_BUS=$session_bus GNOME_SYSTEM_BUS=$system_bus \
      GNOME_MONITORS=$monitor_options unshare --mount --propagation private --pid --fork \
      --mount-proc --kill-child=TERM bash -c "$GNOME_SESSION_SCRIPT" session "${as_user[@]}" >"$WORK_DIR/gnome.log" 2>&1 &
  else
    # Without root, no namespaces: the machine's login manager is asked, where there is one.
    GNOME_HIDE_LOGIND="" GNOME_SESSION_BUS=$session_bus GNOME_SYSTEM_BUS=$system_bus \
      GNOME_MONITORS=$monitor_options bash -c "$GNOME_SESSION_SCRIPT" session "${as_user[@]}" \
      >"$WORK_DIR/gnome.log" 2>&1 &
  fi
  local starter=$!
  STARTED_PIDS+=("$starter")
  # The namespace's first process, stopped first and waited for: it ends the shell and the bus.
  local first=$starter
  if [ "$(id -u)" = 0 ]; then
    wait_while_running "$starter" 50 child_of "$starter" || fail "GNOME Shell's session did not start"
    first=$(child_of "$starter")
    STARTED_PIDS+=("$first")
  fi

  # shellcheck disable=SC2034 # SESSION is for the scripts that source this file
  SESSION=("${as_user[@]}" DBUS_SESSION_BUS_ADDRESS="$session_bus" WAYLAND_DISPLAY=wayland-0)
  gnome_wait "$starter" 30 gnome_eval 'Main.layoutManager.monitors.length' || return 1
  [ -S "$runtime/wayland-0" ] || fail "GNOME Shell's Wayland socket is not wayland-0"
  GNOME_PID=$(ps -o pid=,comm= --ppid "$first" | awk '$2 == "gnome-shell" {print $1}')
  [ -n "$GNOME_PID" ] || fail "GNOME Shell's process is not found"
  local count
  count=$(gnome_eval 'Main.layoutManager.monitors.length')
  [ "$count" = "$monitors" ] || return 1
  # It starts in the overview; the tests want the desktop. Its notifications (the screen lock's,
  # at the start) would cover a part of a monitor: their banners are held back.
  gnome_eval 'Main.overview.hide(); Main.messageTray.bannerBlocked = true; true' >/dev/null ||
    return 1
  gnome_wait "$starter" 10 gnome_true '!Main.overview.visible && !Main.overview.animationInProgress'
}

# child_of PID: the process id of the process's one child; fails when it has none.
child_of() {
  local child
  child=$(ps -o pid= --ppid "$1" | tr -d ' ')
  [ -n "$child" ] && echo "$child"
}

# gnome_wait PID SECONDS COMMAND...: as common.sh's wait_while_running, but counts the seconds,
# not the tries: a try that calls the shell or reads the screen takes a good part of a tenth
# of a second itself.
gnome_wait() {
  local pid=$1 deadline=$((SECONDS + $2))
  shift 2
  while :; do
    "$@" >/dev/null 2>&1 && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# gnome_eval JS: evaluates JS in the shell and prints its result as the shell gives it, in JSON
# (a string in double quotes, a number or true as such); fails when the shell reports failure
# (an exception, say), printing what it said on stderr.
gnome_eval() {
  local reply
  reply=$("${GNOME_CALL[@]}" gdbus call --session --timeout 10 --dest org.gnome.Shell \
    --object-path /org/gnome/Shell --method org.gnome.Shell.Eval "$1" 2>&1) || {
    echo "$reply" >&2
    return 1
  }
  # gdbus prints (true, 'RESULT'), or (true, "RESULT") when the result holds a single quote.
  case $reply in
  "(true, '"*"')" | '(true, "'*'")') ;;
  *) echo "$reply" >&2; return 1 ;;
  esac
  reply=${reply#(true, ?}
  echo "${reply%??}"
}

# gnome_true JS: whether JS evaluates to true in the shell.
gnome_true() {
  [ "$(gnome_eval "$1")" = true ]
}

# gnome_shot FILE [X Y W H]: the screen as it is now in FILE (PNG), or the area given (a
# monitor's, say). The shell writes the file as the user, in a folder of the user's.
gnome_shot() {
  local file=$1 shot=$GNOME_USER_DIR/runtime/shot.png reply
  shift
  rm -f "$shot"
  if [ $# = 4 ]; then
    reply=$("${GNOME_CALL[@]}" gdbus call --session --timeout 10 --dest org.gnome.Shell.Screenshot \
      --object-path /org/gnome/Shell/Screenshot --method org.gnome.Shell.Screenshot.ScreenshotArea \
      "$1" "$2" "$3" "$4" false "$shot" 2>&1)
  else
    reply=$("${GNOME_CALL[@]}" gdbus call --session --timeout 10 --dest org.gnome.Shell.Screenshot \
      --object-path /org/gnome/Shell/Screenshot --method org.gnome.Shell.Screenshot.Screenshot \
      false false "$shot" 2>&1)
  fi
  case $reply in
  "(true, "*) cp "$shot" "$file" ;;
  *) echo "$reply" >&2; return 1 ;;
  esac
}

# gnome_monitor_area N: the area of the shell's monitor N, as X Y W H.
gnome_monitor_area() {
  gnome_eval "const m = Main.layoutManager.monitors[$1]; [m.x, m.y, m.width, m.height].join(' ')" |
    tr -d '"'
}

# gnome_js_errors: the lines of the shell's log that report a JavaScript error or warning.
gnome_js_errors() {
  grep -E 'JS ERROR|JS WARNING|Gjs-CRITICAL|Gjs-WARNING|Extension .* had error' "$WORK_DIR/gnome.log"
}

# fail_details, as common.sh's fail calls it: the end of the program's logs
# ($WORK_DIR/prismora*.log), the end of the shell's, and the last screenshot ($WORK_DIR/shot.png) kept as
# $TMPDIR/prismora-$GNOME_TEST-failure.png.
fail_details() {
  local kept=${TMPDIR:-/tmp}/prismora-${GNOME_TEST:-gnome}-failure.png
  local log
  for log in "$WORK_DIR"/prismora*.log; do
    [ -s "$log" ] && tail -n 20 "$log" | sed "s/^/  $(basename "$log" .log): /"
  done
  [ -s "$WORK_DIR/gnome.log" ] && tail -n 30 "$WORK_DIR/gnome.log" | sed 's/^/  gnome-shell: /'
  [ -f "$WORK_DIR/shot.png" ] && cp "$WORK_DIR/shot.png" "$kept" && echo "  last screenshot: $kept"
  return 0
}
