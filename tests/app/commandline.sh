#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The built program's command line, where no display can be reached: --help and --version answer
# on stdout and exit 0, wrong options and arguments print one line and a usage hint and exit 2, a
# value no menu offers one line that names the accepted ones. Then the start options and the
# toolkit's own options in each of their forms (-platform=offscreen starts the program without a
# display), and each of SIGTERM, SIGINT and SIGHUP ends it with status 0.
#
#   commandline.sh path/to/prismora VERSION
set -uo pipefail
program=${1:?usage: $0 path/to/prismora VERSION} version=${2:?}
# shellcheck source=../lib/common.sh
. "$(dirname "$0")/../lib/common.sh"
work=$WORK_DIR
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

# arguments | exit status | stdout holds (grep -E; "-": nothing) | stderr holds | usage hint
cases=(
  "--version|0|^prismora $version\$|-"
  "-v|0|^prismora $version\$|-"
  "--help|0|^Usage: prismora \[options\]\$|-"
  "-h|0|--version +Show the program's version|-"
  "--frobnicate|2|-|^prismora: Unknown option 'frobnicate'|Try 'prismora --help'"
  "-x|2|-|^prismora: Unknown option 'x'|Try 'prismora --help'"
  "picture.png|2|-|^prismora: unexpected argument 'picture.png'|Try 'prismora --help'"
  "-platform|2|-|^prismora: Missing value after '-platform'|Try 'prismora --help'"
  "--platform|2|-|^prismora: Missing value after '--platform'|Try 'prismora --help'"
  "--help|0|--speed <10\.\.01> |-"
  "--help|0|Qt.s own options are accepted too, as -name value, --name value, -name=value or|-"
  "--speed 11|2|-|^prismora: --speed takes 10, 09, 08, 07, 06, 05, 04, 03, 02 or 01, not '11'\$|one line"
  "--interval 7|2|-|^prismora: --interval takes 03, 05, 08, 10, 15, 20, 30, 45, 60 or off \(\"sec\" may follow a number\), not '7'\$|one line"
  "--rapid 0.1|2|-|^prismora: --rapid takes 003, 005, 010, 015, 020, 025, 030, 040, 050 or off|one line"
  "--complex 55|2|-|^prismora: --complex takes 10, 20, .* or 100, not '55'\$|one line"
  "--background chartreusey|2|-|^prismora: --background takes white, black, .*not 'chartreusey'\$|one line"
  "--interval 03 --rapid 003|2|-|^prismora: --interval and --rapid both set the restart period|one line"
  "--help|0|--on-battery <pace.pause.same> +The screen modes|-"
  "--wallpaper --on-battery slow|2|-|^prismora: --on-battery takes pace, pause or same, not 'slow'\$|one line"
)
holds() { # FILE PATTERN
  if [ "$2" = - ]; then [ ! -s "$1" ]; else grep -qE -- "$2" "$1"; fi
}
for case in "${cases[@]}"; do
  IFS='|' read -r args expected stdout_pattern stderr_pattern hint <<<"$case"
  # shellcheck disable=SC2086 # the arguments are split on purpose
  "${nodisplay[@]}" timeout 10 "$program" $args >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = "$expected" ] || report_failure "prismora $args: status $status, not $expected"
  holds "$work/out" "$stdout_pattern" || report_failure "prismora $args: stdout lacks /$stdout_pattern/: $(cat "$work/out")"
  holds "$work/err" "$stderr_pattern" || report_failure "prismora $args: stderr lacks /$stderr_pattern/: $(cat "$work/err")"
  if [ "$hint" = "one line" ]; then
    [ "$(wc -l <"$work/err")" = 1 ] || report_failure "prismora $args: not one line: $(cat "$work/err")"
  elif [ -n "$hint" ]; then
    if ! { [ "$(wc -l <"$work/err")" = 2 ] &&
      [ "$(sed -n 2p "$work/err")" = "$hint for more information." ]; }; then
      report_failure "prismora $args: not one line and the usage hint: $(cat "$work/err")"
    fi
  fi
done
[ "$FAILURES" = 0 ] && echo "ok: --help, --version, unknown options, arguments and values, without a display"

# The start options and the toolkit's options in each of their forms: without a display the
# program starts only if the platform option in its form reaches the toolkit. It runs until
# SIGTERM ends it with status 0.
starts=(
  "--platform=offscreen"
  "-platform=offscreen --speed 05 --complex 100 --interval 03sec --background navy"
  "--platform offscreen --rapid OFF --background #1a2b3c -title Hello -name prismora-test"
  "-platform offscreen -qwindowtitle=Hello --qwindowgeometry=300x200+0+0 --full-screen"
  "-platform offscreen -f --interval 60SEC --background=Black --reverse -style=fusion"
)
for args in "${starts[@]}"; do
  # shellcheck disable=SC2086 # the arguments are split on purpose
  "${nodisplay[@]}" HOME="$work" "$program" $args >"$work/log" 2>&1 &
  running=$!
  STARTED_PIDS+=("$running")
  # Still running two seconds on, and ready for the signal: then SIGTERM ends it.
  wait_exit "$running" 2
  if [ "$EXIT_STATUS" != running ]; then
    report_failure "prismora $args: ended by itself with status $EXIT_STATUS: $(cat "$work/log")"
    continue
  fi
  wait_for 100 catches "$running" 15
  kill -TERM "$running"
  wait_exit "$running" 10
  if [ "$EXIT_STATUS" = 0 ]; then
    echo "ok: prismora $args"
  else
    report_failure "prismora $args: after SIGTERM the status is '$EXIT_STATUS': $(cat "$work/log")"
    [ "$EXIT_STATUS" = running ] && kill -9 "$running"
  fi
done

# The handlers are in place once the process catches the signal.
# Job control: background jobs keep the default SIGINT instead of starting with it ignored.
set -m
for signal in TERM INT HUP; do
  number=$(kill -l "$signal")
  "${nodisplay[@]}" HOME="$work" "$program" -platform offscreen >"$work/log" 2>&1 &
  running=$!
  STARTED_PIDS+=("$running")
  wait_for 100 catches "$running" "$number"
  catches "$running" "$number" || { report_failure "SIG$signal is never caught"; kill -9 "$running"; continue; }
  kill -s "$signal" "$running"
  wait_exit "$running" 10
  [ "$EXIT_STATUS" = 0 ] || report_failure "after SIG$signal the status is '$EXIT_STATUS': $(cat "$work/log")"
  [ "$EXIT_STATUS" = 0 ] && echo "ok: SIG$signal ends the program with status 0"
  [ "$EXIT_STATUS" = running ] && kill -9 "$running"
done
# Started with SIGHUP ignored (as nohup starts it), the program leaves it ignored.
(
  trap '' HUP
  exec "${nodisplay[@]}" HOME="$work" "$program" -platform offscreen >"$work/log" 2>&1
) &
running=$!
STARTED_PIDS+=("$running")
wait_for 100 catches "$running" 15
ignored=$(awk '/^SigIgn:/ {print $2}' "/proc/$running/status")
if ! catches "$running" 15 || catches "$running" 1 || ! (((0x$ignored >> 0) & 1)); then
  report_failure "started with SIGHUP ignored, the program does not leave it ignored"
else
  echo "ok: a SIGHUP ignored at the start stays ignored"
fi
kill -TERM "$running"
wait "$running" || report_failure "SIGTERM after an ignored SIGHUP: status $?"
finish
