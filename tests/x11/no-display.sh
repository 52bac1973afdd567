#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Started where no display can be opened, the program says so in one line on stderr and exits
# with a failure status: no abort, no core dump.
set -uo pipefail
program=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT

for display in "" ":4242"; do
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" timeout 20 "$program" 2>"$err" >/dev/null
  status=$?
  lines=$(wc -l <"$err")
  if [ "$status" -eq 0 ] || [ "$status" -ge 124 ]; then
    echo "FAIL: DISPLAY='$display': exit status $status"; cat "$err"; exit 1
  fi
  if [ "$lines" -ne 1 ] || ! grep -q '^prismora: cannot open a window: ' "$err"; then
    echo "FAIL: DISPLAY='$display': expected one line on stderr, got:"; cat "$err"; exit 1
  fi
  echo "ok: DISPLAY='$display' -> status $status: $(cat "$err")"
done
