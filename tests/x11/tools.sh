#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The system tools of the built program in a real X server, on a search path a user could have
# broken: Display finds its program in a folder whose name a shell would act on, Mixer meets a
# program of its name that is not executable and says so in a message, Website opens the manual through the desktop's
# opener and then finds the opener gone. The program neither crashes nor waits for a tool.
set -uo pipefail
# shellcheck source=user.sh
. "$(dirname "$0")/user.sh"

tools="$WORK_DIR/tools; touch $WORK_DIR/pwned \$(touch $WORK_DIR/pwned)"
mkdir -p "$tools"
# Stand-ins that write their own name and arguments, one a line, and go on running a while.
for name in arandr xdg-open; do
  cat >"$tools/$name" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$0" "\$@" >"$WORK_DIR/$name.part"
/bin/mv "$WORK_DIR/$name.part" "$WORK_DIR/$name.record"
/bin/sleep 3
SCRIPT
  chmod +x "$tools/$name"
done
printf '#!/bin/sh\n: >"%s/ran"\n' "$WORK_DIR" >"$tools/pavucontrol"
chmod 644 "$tools/pavucontrol"

start_x 1280x800
program_env=(PATH="$tools" XDG_CURRENT_DESKTOP=)
start_program

alive() {
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended after $1"
}

# Options > Display, the seventh entry.
key alt+o Down Down Down Down Down Down Return
wait_for 50 test -e "$WORK_DIR/arandr.record" || fail "Display started no display settings"
[ "$(cat "$WORK_DIR/arandr.record")" = "$tools/arandr" ] ||
  fail "Display started: $(cat "$WORK_DIR/arandr.record")"
alive Display
expect_picture still "Display starts the settings found on the path and stops the animation"

# Options > Mixer, the eighth entry: its program is there but cannot run, so none is found and
# a message says which programs were looked for; OK closes it.
key F1
key alt+o Down Down Down Down Down Down Down Return
wait_for 50 sh -c "[ \$(xdotool search --onlyvisible --class prismora | wc -l) -gt 1 ]" ||
  fail "no message when Mixer finds no mixer"
[ ! -e "$WORK_DIR/ran" ] || fail "Mixer ran a program that is not executable"
alive Mixer
expect_picture moving "Mixer passes over a program that is not executable and leaves the animation"
key Return
wait_for 50 sh -c "[ \$(xdotool search --onlyvisible --class prismora | wc -l) -eq 1 ]" ||
  fail "the Mixer message stayed open"
echo "ok: a message when no mixer can be started"

# Help > Website, the second entry.
key alt+h Down Return
wait_for 50 test -e "$WORK_DIR/xdg-open.record" || fail "Website opened nothing"
opened=$(sed -n 2p "$WORK_DIR/xdg-open.record")
# The copy the build tree holds where an installation keeps it, relative to the binary.
manual=$(realpath "$(dirname "$program")/../share/prismora/manual/index.html")
case $opened in
"file://$manual") echo "ok: Website opens the manual beside the binary through the desktop's opener" ;;
*) fail "Website opened: $(cat "$WORK_DIR/xdg-open.record")" ;;
esac
alive Website

# Without the opener the page cannot be opened: a message says so, and OK closes it.
rm "$tools/xdg-open" "$WORK_DIR/xdg-open.record"
focus_main
key alt+h Down Return
wait_for 50 sh -c "[ \$(xdotool search --onlyvisible --class prismora | wc -l) -gt 1 ]" ||
  fail "no message when the manual cannot be opened"
key Return
wait_for 50 sh -c "[ \$(xdotool search --onlyvisible --class prismora | wc -l) -eq 1 ]" ||
  fail "the message stayed open"
alive "the message"
echo "ok: a message when nothing can open the manual"

[ ! -e "$WORK_DIR/pwned" ] || fail "a shell read a folder name"
expect_enter_ends_program
