#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Started where no display can be opened, the program says so in one line on stderr and exits
# with a failure status: no abort, no core dump.
set -uo pipefail
program=$1
# shellcheck source=../lib/common.sh
. "$(dirname "$0")/../lib/common.sh"
err=$WORK_DIR/err

for display in "" ":4242"; do
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" timeout 20 "$program" 2>"$err" >/dev/null
  status=$?
  lines=$(wc -l <"$err")
  if [ "$status" -eq 0 ] || [ "$status" -ge 124 ]; then
    fail "DISPLAY='$display': exit status $status"$'\n'"$(cat "$err")"
  fi
  if [ "$lines" -ne 1 ] || ! grep -q '^prismora: cannot open a window: ' "$err"; then
    fail "DISPLAY='$display': expected one line on stderr, got:"$'\n'"$(cat "$err")"
  fi
  echo "ok: DISPLAY='$display' -> status $status: $(cat "$err")"
done
