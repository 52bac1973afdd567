#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# prismora under the real screensaver daemon (Debian's xscreensaver) in Xvfb: a private home whose
# .xscreensaver lists the program; `xscreensaver-command -activate` puts a rosette on the screen
# within a second, `-deactivate` ends the program within a second.
#
# The daemon refuses to start its programs as root: run as root, the test runs it as the user
# nobody, with a /dev of its own in a private mount namespace (the machine's /dev may be closed
# to other users).
#
#   screensaver-daemon.sh path/to/prismora
set -uo pipefail
program=${1:?usage: $0 path/to/prismora}
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
require_tools xscreensaver xscreensaver-command
start_x 800x600

# Everything the daemon's user reads lies in a folder it may enter; the program is copied there
# under a name of its own, which also tells its process apart from any other prismora.
saver=$WORK_DIR/saver
mkdir -p "$saver/home"
chmod 711 "$WORK_DIR"
chmod 755 "$saver"
cp "$program" "$saver/prismora"
cat >"$saver/home/.xscreensaver" <<SETTINGS
mode:		one
selected:	0
timeout:	1:00:00
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
programs:	$saver/prismora --root \\n
SETTINGS

# Runs the command that follows as the daemon's user, in the daemon's environment.
as_user=(env -i HOME="$saver/home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin)
if [ "$(id -u)" = 0 ]; then
  chown -R nobody:nogroup "$saver/home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${as_user[@]}")
fi

# The daemon, with /dev holding only the devices a desktop session uses.
if [ "$(id -u)" = 0 ]; then
  private_dev_prefix
fi
"${PRIVATE_DEV[@]}" "${as_user[@]}" xscreensaver -no-splash -verbose >"$WORK_DIR/daemon.log" 2>&1 &
STARTED_PIDS+=($!)

fail_with_log() {
  sed 's/^/  daemon: /' "$WORK_DIR/daemon.log"
  fail "$@"
}
wait_for 100 "${as_user[@]}" xscreensaver-command -time || fail_with_log "the daemon did not start"

running() { pgrep -f "^$saver/prismora --root" >/dev/null; }
running && fail "prismora runs before the screen is blanked"

"${as_user[@]}" xscreensaver-command -activate >/dev/null || fail_with_log "-activate failed"
wait_for 10 shows_rosette || fail_with_log "no rosette on the screen a second after -activate"
running || fail_with_log "the daemon did not start prismora"
import -window root "$WORK_DIR/screensaver.png"
echo "ok: -activate shows a rosette within a second"

"${as_user[@]}" xscreensaver-command -deactivate >/dev/null || fail_with_log "-deactivate failed"
wait_for 10 sh -c "! pgrep -f '^$saver/prismora --root'" ||
  fail_with_log "prismora still runs a second after -deactivate"
grep -q 'exited unexpectedly\|crashed\|died' <(grep prismora "$WORK_DIR/daemon.log") &&
  fail_with_log "the daemon reports prismora ending badly"
echo "ok: -deactivate ends prismora within a second"
