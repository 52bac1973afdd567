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

# A Wayland display that does not answer, alone and with no X11 display to fall back on.
runtime=$WORK_DIR/runtime
mkdir -p "$runtime"
chmod 700 "$runtime"
wayland=(XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=nothing-listens-here)
cases=(
  "DISPLAY= --"
  "DISPLAY=:4242 --"
  "DISPLAY= ${wayland[*]} -- -platform wayland"
  "DISPLAY= ${wayland[*]} --"
)
for case in "${cases[@]}"; do
  read -r -a settings <<<"${case%%--*}"
  read -r -a arguments <<<"${case#*--}"
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${settings[@]}" timeout 20 "$program" \
    "${arguments[@]}" 2>"$err" >/dev/null
  status=$?
  lines=$(wc -l <"$err")
  if [ "$status" -eq 0 ] || [ "$status" -ge 124 ]; then
    fail "$case: exit status $status"$'\n'"$(cat "$err")"
  fi
  if [ "$lines" -ne 1 ] || ! grep -q '^prismora: cannot open a window: ' "$err"; then
    fail "$case: expected one line on stderr, got:"$'\n'"$(cat "$err")"
  fi
  echo "ok: $case -> status $status: $(cat "$err")"
done
