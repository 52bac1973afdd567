#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Every shell script of the project passes shellcheck without a single finding, of any level:
# the scripts under tests, scripts, bench and tools, CI's run script and any in debian (by the
# name ending in .sh or a shell in the first line). Sourced libraries name their shell, source
# lines name the file they read, and .shellcheckrc lets shellcheck follow them.
#
#   tests/lint/shellcheck.sh SOURCE_DIR
set -uo pipefail
cd "${1:?usage: $0 SOURCE_DIR}" || exit 1
# shellcheck source=../lib/common.sh
. tests/lib/common.sh
require_tools shellcheck

scripts=()
while IFS= read -r -d '' file; do
  case $file in
  *.sh) scripts+=("$file") ;;
  *) head -n 1 "$file" | grep -qE '^#!.*[/ ](ba|da)?sh( |$)' && scripts+=("$file") ;;
  esac
done < <(find tests scripts bench tools .ci debian -type f -print0 2>/dev/null | sort -z)
[ "${#scripts[@]}" -gt 0 ] || fail "no shell scripts found in $PWD"

shellcheck "${scripts[@]}" || fail "shellcheck reports the findings above"
echo "ok: ${#scripts[@]} shell scripts pass shellcheck"
