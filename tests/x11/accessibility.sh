#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The built program as a screen reader meets it: in a real X server, on a session bus of its own
# with the accessibility bus, accessibility.py finds the program through AT-SPI, reads the
# picture's name and the entries' descriptions, runs entries through their accessible actions and
# reads back which entries are checked. Nothing here is optional: a missing tool or an
# unreachable accessibility bus fails the test.
set -uo pipefail
here=$(dirname "$0")

# A private session bus, so that the test neither needs nor disturbs a desktop's: the script runs
# again inside one.
if [ -z "${PRISMORA_PRIVATE_BUS:-}" ] && command -v dbus-run-session >/dev/null; then
  PRISMORA_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

# shellcheck source=user.sh
. "$here/user.sh"
[ -n "${PRISMORA_PRIVATE_BUS:-}" ] || fail "dbus-run-session is not installed"
for file in /usr/bin/python3 /usr/libexec/at-spi-bus-launcher /usr/libexec/at-spi2-registryd; do
  [ -x "$file" ] || fail "$file is missing (at-spi2-core, python3-pyatspi)"
done
/usr/bin/python3 -c 'import pyatspi' || fail "python3-pyatspi is not installed"
# Starts the accessibility bus now, so that the program finds it at once when it starts.
address=$(timeout 60 dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
  org.a11y.Bus.GetAddress 2>&1) || fail "the accessibility bus cannot be reached: $address"
echo "ok: the accessibility bus is at $address"
start_x 1280x800
# The toolkit turns its accessibility on when the desktop asks for it; here the test asks.
program_env=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 PATH=/usr/bin:/bin XDG_CURRENT_DESKTOP=)
start_program

MAIN_WINDOW=$main_window timeout 120 /usr/bin/python3 "$here/accessibility.py" ||
  fail "the program as seen through AT-SPI"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
expect_enter_ends_program
