#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The Debian package as a user meets it.
#
#   package.sh build SOURCE_DIR OUT_DIR VERSION HOMEPAGE
#       Builds prismora_VERSION_<arch>.deb into OUT_DIR with scripts/package.sh (dpkg-buildpackage
#       from debian/) and checks its control fields and contents, lintian's verdict, the
#       hardening of the binary and that it holds no path of the machine that built it.
#   package.sh check OUT_DIR VERSION HOMEPAGE
#       Those checks alone, on the package in OUT_DIR.
#   package.sh reproducible SOURCE_DIR OUT_DIR AGAIN_DIR
#       Builds the package again into AGAIN_DIR (another folder, so the build's paths differ) and
#       checks that it is the very package in OUT_DIR.
#   package.sh install OUT_DIR CAPTION
#       Installs that package with apt-get, starts the installed program in a virtual X server with
#       a window manager, checks that its window CAPTION opens and draws a rosette, that Help >
#       Website opens the installed manual (with /usr/share/doc left out, as dpkg's path-exclude
#       does) and that Enter ends it with status 0, then removes the package and checks that
#       nothing of it is left. Needs root: as any other user, and when a prismora package is
#       installed already, it is skipped (exit status 77).
set -euo pipefail
# The X server with its window manager, and fail (stops the check), report_failure (counts the
# failure and goes on) and finish (ends with status 1 after any).
# shellcheck source=../lib/xserver.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/xserver.sh"

# The one binary package in OUT_DIR.
package_file() {
  find "$1" -maxdepth 1 -name 'prismora_*.deb'
}

build_package() {
  local source=$1 out=$2 version=$3 homepage=$4
  bash "$source/scripts/package.sh" "$out" >/dev/null || fail "scripts/package.sh failed"
  check_package "$out" "$version" "$homepage"
}

# Sets LINKED_PACKAGES to the packages that hold the libraries the built binary links, as this
# system names them (the names differ between releases: libqt6core6 on Debian 12 is
# libqt6core6t64 on 13). Runs in the calling shell, so that the failures it reports count.
linked_packages() {
  local binary=$1 lib path owner
  LINKED_PACKAGES=()
  for lib in libc.so.6 libstdc++.so.6 libQt6Core.so.6 libQt6Gui.so.6 libQt6Widgets.so.6; do
    path=$(ldd "$binary" | awk -v lib="$lib" '$1 == lib { print $3 }')
    [ -n "$path" ] || { report_failure "the binary does not link $lib"; continue; }
    # With a merged /usr, dpkg may know the file under /lib or under /usr/lib.
    owner=$(dpkg-query -S "$path" 2>/dev/null || dpkg-query -S "${path#/usr}" 2>/dev/null \
      || dpkg-query -S "/usr$path" 2>/dev/null) || { report_failure "no package holds $path"; continue; }
    LINKED_PACKAGES+=("${owner%%:*}")
  done
}

check_package() {
  local out=$1 version=$2 homepage=$3
  local deb
  deb=$(package_file "$out")
  [ "$(basename "$deb")" = "prismora_${version}_$(dpkg --print-architecture).deb" ] \
    || fail "unexpected package file: '$deb'"

  field() { dpkg-deb --field "$deb" "$1"; }
  [ "$(field Package)" = prismora ] || report_failure "Package: $(field Package)"
  [ "$(field Version)" = "$version" ] || report_failure "Version: $(field Version), not $version"
  [ "$(field Section)" = graphics ] || report_failure "Section: $(field Section)"
  [ "$(field Homepage)" = "$homepage" ] || report_failure "Homepage: $(field Homepage), not $homepage"
  [[ "$(field Maintainer)" =~ ^.+\ \<.+\>$ ]] || report_failure "Maintainer is not 'name <address>': $(field Maintainer)"
  [ -n "$(field Description)" ] || report_failure "no Description"

  local unpacked=$out/unpacked
  rm -rf "$unpacked"
  dpkg-deb --extract "$deb" "$unpacked"
  # Computed from the binary, plus the run-time plugins the binary does not link.
  local depends recommends
  depends=$(field Depends) recommends=$(field Recommends)
  names() { tr ',' '\n' <<<"$1" | sed 's/^ *//; s/ .*//'; }
  linked_packages "$unpacked/usr/bin/prismora"
  for dep in "${LINKED_PACKAGES[@]}" qt6-qpa-plugins qt6-image-formats-plugins; do
    names "$depends" | grep -qxF "$dep" || report_failure "Depends lacks $dep: $depends"
  done
  for dep in qt6-wayland xdg-utils; do
    names "$recommends" | grep -qxF "$dep" || report_failure "Recommends lacks $dep: $recommends"
  done
  # The screensaver is optional: enhanced, never required.
  names "$(field Enhances)" | grep -qxF xscreensaver || report_failure "Enhances lacks xscreensaver"
  names "$depends,$recommends" | grep -qxF xscreensaver && report_failure "the package requires xscreensaver"

  local contents
  contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
  for path in ./usr/bin/prismora \
              ./usr/libexec/xscreensaver/prismora \
              ./usr/share/xscreensaver/config/prismora.xml \
              ./usr/share/applications/io.github.prismora.Prismora.desktop \
              ./usr/share/applications/screensavers/prismora.desktop \
              ./usr/share/metainfo/io.github.prismora.Prismora.metainfo.xml \
              ./usr/share/icons/hicolor/32x32/apps/io.github.prismora.Prismora.png \
              ./usr/share/prismora/manual/index.html \
              ./usr/share/man/man1/prismora.1.gz \
              ./usr/share/doc/prismora/copyright \
              ./usr/share/doc/prismora/changelog.gz \
              ./usr/share/doc/prismora/manual; do
    grep -qx "$path" <<<"$contents" || report_failure "the package lacks $path"
  done
  grep -v '^\./usr/' <<<"$contents" | grep -vx '\./' \
    && report_failure "the package installs outside /usr (above)"

  # Debian's own checks: no error and no warning; pedantic and info tags shown, and every one
  # that remains carries an override with its reason.
  lintian --pedantic -I --fail-on error,warning,info,pedantic "$deb" >"$out/lintian.log" 2>&1 \
    || { cat "$out/lintian.log" >&2; report_failure "lintian reports the tags above"; }
  # The hardening of dpkg's default build flags, with two exceptions that no program built on
  # the release could meet. Control-flow protection (IBT, SHSTK) is marked in an executable
  # only when every object linked into it carries the mark: where the C library's start files
  # lack it (Debian 12 and 13 build glibc without it), even an empty main() built with
  # -fcf-protection is not marked. Branch protection is an arm64 feature; hardening-check asks
  # for it wherever it knows it.
  local exceptions=()
  if ! readelf -n "$(gcc -print-file-name=Scrt1.o)" | grep -q 'x86 feature:.*IBT'; then
    exceptions+=(--nocfprotection)
    # Our own code is still built with it where the build flags ask for it: its functions
    # start with the landing instruction that indirect branches must hit.
    if DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS \
       | grep -q -e '-fcf-protection' \
       && [ "$(objdump -d "$unpacked/usr/bin/prismora" | grep -c -w endbr64)" -lt 100 ]; then
      report_failure "the build flags ask for -fcf-protection, but the binary has few landing instructions"
    fi
  fi
  if [ "$(hardening-check --help 2>&1 | grep -c -e --nobranchprotection)" -gt 0 ] \
     && [ "$(dpkg --print-architecture)" != arm64 ]; then
    exceptions+=(--nobranchprotection)
  fi
  hardening-check "${exceptions[@]}" "$unpacked/usr/bin/prismora" >"$out/hardening.log" 2>&1 \
    || { cat "$out/hardening.log" >&2; report_failure "hardening-check fails"; }
  # Stripped, and no path of the machine that built it (the package was built under OUT_DIR).
  if readelf -S "$unpacked/usr/bin/prismora" | grep -q '\.debug_'; then
    report_failure "the packaged binary is not stripped"
  fi
  if grep -rl -F "$out" "$unpacked"; then
    report_failure "the files above hold the build folder $out"
  fi
  finish
  echo "built $(basename "$deb"): lintian and hardening-check clean; Depends: $depends"
}

reproduce_package() {
  local source=$1 out=$2 again=$3
  local first second
  first=$(package_file "$out")
  [ -n "$first" ] || fail "no package in $out: run the package build first"
  bash "$source/scripts/package.sh" "$again/in/a/deeper/folder" >/dev/null \
    || fail "scripts/package.sh failed"
  second=$(package_file "$again/in/a/deeper/folder")
  if ! cmp "$first" "$second"; then
    # Name the files that differ, to start the search from.
    mkdir -p "$again/a" "$again/b"
    dpkg-deb -R "$first" "$again/a"
    dpkg-deb -R "$second" "$again/b"
    diff -rq "$again/a" "$again/b" >&2 || true
    report_failure "the package built in another folder differs from $first"
  fi
  finish
  rm -rf "$again"
  echo "built twice in different folders: the same $(basename "$first"), $(sha256sum <"$first" | cut -c1-16)"
}

# On exit, once the processes this test started have ended: a package this test installed is
# removed again, whatever failed.
installed_here=no
cleanup_more() {
  if [ "$installed_here" = yes ] && dpkg-query -W prismora >/dev/null 2>&1; then
    apt-get remove -y -qq prismora >/dev/null 2>&1 || true
  fi
}

package_status() { dpkg-query -W -f='${db:Status-Status}' prismora 2>/dev/null || true; }

install_and_run() {
  local out=$1 caption=$2
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing the package needs root"
    exit 77
  fi
  # One package test at a time on a machine, whichever build folder it runs from.
  exec 9>/var/lock/prismora-package-test.lock
  flock -w 300 9 || fail "another package test holds the lock"
  if [ -n "$(package_status)" ] && [ "$(package_status)" != not-installed ]; then
    echo "SKIP: a prismora package is on this machine already ($(package_status)); leaving it alone"
    exit 77
  fi
  local deb
  deb=$(package_file "$out" | head -1)
  [ -n "$deb" ] || fail "no package in $out: run the package build first"
  deb=$(realpath "$deb")

  export DEBIAN_FRONTEND=noninteractive
  local apt=(apt-get -y -qq -o DPkg::Lock::Timeout=120)
  installed_here=yes
  # As on a system whose administrator keeps no documentation: Help > Website must not need it.
  "${apt[@]}" -o "DPkg::Options::=--path-exclude=/usr/share/doc/*" install "$deb" \
    >"$WORK_DIR/install.log" 2>&1 \
    || { cat "$WORK_DIR/install.log" >&2; fail "apt-get install $deb failed"; }
  [ "$(package_status)" = installed ] || report_failure "after apt-get install the package is '$(package_status)'"
  [ "$(command -v prismora)" = /usr/bin/prismora ] || report_failure "prismora on PATH is '$(command -v prismora)'"
  [ -e /usr/share/doc/prismora/copyright ] && report_failure "/usr/share/doc was installed despite --path-exclude"
  local files
  files=$(dpkg-query -L prismora)

  # Start the installed program as a user would, in a virtual X server with a window manager.
  start_x 1024x640

  # The browser is a stand-in that notes the address it is asked to open.
  mkdir "$WORK_DIR/bin"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/opened"\n' "$WORK_DIR" >"$WORK_DIR/bin/xdg-open"
  chmod +x "$WORK_DIR/bin/xdg-open"
  PATH="$WORK_DIR/bin:$PATH" prismora >"$WORK_DIR/prismora.log" 2>&1 &
  local program=$!
  STARTED_PIDS+=("$program")
  local window
  if window=$(timeout 20 xdotool search --sync --name "^${caption}\$" | head -1) && [ -n "$window" ]; then
    # It draws: a rosette puts many colours on the screen.
    wait_for 100 shows_rosette ||
      report_failure "no rosette on the screen after 10 s ($(screen_colours) colours)"
    # Help > Website (the second entry of the Help menu) opens the installed manual.
    xdotool windowactivate --sync "$window" key alt+h
    sleep 0.3
    xdotool key Down Return
    wait_for 50 test -s "$WORK_DIR/opened" || true
    local manual=file:///usr/share/prismora/manual/index.html
    [ "$(cat "$WORK_DIR/opened" 2>/dev/null)" = "$manual" ] \
      || report_failure "Help > Website opened '$(cat "$WORK_DIR/opened" 2>/dev/null)', not $manual"
    [ -f "${manual#file://}" ] || report_failure "the installed manual ${manual#file://} is missing"
    xdotool windowactivate --sync "$window" key Return
    wait_exit "$program" 10
    case $EXIT_STATUS in
      0) ;;
      running) report_failure "the program is still running 10 s after Enter" ;;
      *) report_failure "the program ended with status $EXIT_STATUS after Enter" ;;
    esac
  else
    report_failure "no window named '$caption' appeared; the program said:"
    cat "$WORK_DIR/prismora.log" >&2
  fi

  # Remove it again: nothing of the package may stay behind.
  "${apt[@]}" remove prismora >"$WORK_DIR/remove.log" 2>&1 \
    || { cat "$WORK_DIR/remove.log" >&2; report_failure "apt-get remove prismora failed"; }
  installed_here=no
  local status_after
  status_after=$(package_status)
  [ -z "$status_after" ] || [ "$status_after" = not-installed ] \
    || report_failure "after apt-get remove the package is '$status_after', not gone"
  local path
  while IFS= read -r path; do
    # Folders the package shares with the system stay; its own files and folders go.
    case $path in
      /. | /usr | /usr/bin | /usr/share | /usr/share/applications | /usr/share/metainfo | \
      /usr/share/doc | /usr/share/man | /usr/share/man/man1 | \
      /usr/share/icons | /usr/share/icons/hicolor | /usr/share/icons/hicolor/* ) \
        [ -d "$path" ] && continue ;;
    esac
    # So do folders that another installed package owns too (/usr/share/lintian/overrides, say,
    # where lintian itself is installed).
    [ -d "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1 && continue
    [ -e "$path" ] && report_failure "left behind after removal: $path"
  done <<<"$files"
  finish
  echo "installed, started, opened the manual, ended with Enter (status 0) and removed $deb"
}

case ${1:-} in
  build) build_package "$2" "$3" "$4" "$5" ;;
  check) check_package "$2" "$3" "$4" ;;
  reproducible) reproduce_package "$2" "$3" "$4" ;;
  install) install_and_run "$2" "$3" ;;
  *) echo "usage: $0 build SOURCE_DIR OUT_DIR VERSION HOMEPAGE | check OUT_DIR VERSION HOMEPAGE | reproducible SOURCE_DIR OUT_DIR AGAIN_DIR | install OUT_DIR CAPTION" >&2; exit 2 ;;
esac
