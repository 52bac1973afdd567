#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the Debian packages that building, running and testing prismora need.
#
#   install-deps.sh [build|run|test|list-x11]
#
# What the build needs is read from debian/control, the one list a distribution reads too: its
# Build-Depends (with build-essential). "run" adds the package's fixed Depends (the plugins the
# binary loads but does not link); "test" (the default) adds the tools the tests, benchmarks and
# package checks use, listed here. As root it installs what is missing; otherwise it prints the
# apt-get line to run. "list-x11" prints the tools of an X server with a window manager, in which
# the tests run the program, one a line.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-test}

# An X server with a window manager, and the tools that drive the program and read the screen.
x11_packages=(xvfb openbox xdotool wmctrl x11-utils imagemagick)
# The tests' other tools, not needed to build or run the program.
test_packages=(
  "${x11_packages[@]}"
  git libbenchmark-dev
  desktop-file-utils appstream libxml2-utils file
  weston sway grim jq wtype qt6-wayland
  # GNOME Shell headless; gjs runs the service through which gnome-extensions reaches the shell.
  gnome-shell gjs libglib2.0-bin
  reuse clang-format shellcheck
  devscripts lintian man-db debootstrap
  dbus at-spi2-core python3-pyatspi python3-dbus python3-gi
  python3-xlib xscreensaver
  linux-perf
)
# Test tools that only later releases package (labwc and wlrctl from Debian 13 on): wanted where
# apt knows them; elsewhere the tests that use them skip.
later_test_packages=(labwc wlrctl)

# The package names of one field of debian/control's paragraphs, without versions, alternatives
# after the first, architecture lists or substitution variables.
control_field() {
  awk -v field="$1" '
    /^[^ \t#][^:]*:/ { on = (tolower($1) == tolower(field) ":"); sub(/^[^:]*:/, "") }
    /^#/ { next }
    on { print }' debian/control \
    | tr ',' '\n' | sed 's/|.*//; s/[[(<].*//; s/^[ \t]*//; s/[ \t]*$//' \
    | grep -v -e '^$' -e '^\$' || true
}

# packaged PACKAGE...: those of the packages apt knows, one a line.
packaged() {
  local p
  for p in "$@"; do
    apt-cache show --no-all-versions "$p" >/dev/null 2>&1 && echo "$p"
  done
  return 0
}

case $what in
  list-x11) printf '%s\n' "${x11_packages[@]}"; exit 0 ;;
  build) wanted=() ;;
  run) mapfile -t wanted < <(control_field Depends) ;;
  test) mapfile -t wanted < <(printf '%s\n' "${test_packages[@]}"; packaged "${later_test_packages[@]}"
         control_field Depends) ;;
  *) echo "usage: install-deps.sh [build|run|test|list-x11]" >&2; exit 2 ;;
esac

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
build_deps_met() {
  command -v dpkg-checkbuilddeps >/dev/null && dpkg-checkbuilddeps debian/control 2>/dev/null
}

missing=()
for p in "${wanted[@]}"; do
  installed "$p" || missing+=("$p")
done
if build_deps_met && [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "prismora needs Debian packages that are missing; install them with:" >&2
  echo "  sudo apt-get build-dep ./" >&2
  [ ${#missing[@]} -eq 0 ] || echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# build-dep reads Build-Depends from the source tree's debian/control and adds build-essential.
apt-get build-dep -y -qq ./ >/dev/null
[ ${#missing[@]} -eq 0 ] || apt-get install -y -qq --no-install-recommends "${missing[@]}"
