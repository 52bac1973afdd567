#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the Debian packages that building, running and testing prismora need.
# As root it installs what is missing; otherwise it prints the apt-get line to run.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libgl-dev
  libgif-dev libturbojpeg0-dev libimagequant-dev libxcb1-dev libxcb-shm0-dev
  libbenchmark-dev
  xvfb openbox xdotool wmctrl x11-utils imagemagick
  desktop-file-utils appstream libxml2-utils dpkg-dev file
  qt6-qpa-plugins
  weston qt6-wayland
  reuse
  debhelper devscripts lintian man-db
  dbus at-spi2-core python3-pyatspi
  python3-xlib xscreensaver
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "prismora needs these Debian packages; install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
