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

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
  fi
}

# The one binary package in OUT_DIR.
package_file() {
  find "$1" -maxdepth 1 -name 'prismora_*.deb'
}

build_package() {
  local source=$1 out=$2 version=$3 homepage=$4
  bash "$source/scripts/package.sh" "$out" >/dev/null || { fail "scripts/package.sh failed"; finish; }
  check_package "$out" "$version" "$homepage"
}

# The packages that hold the libraries the built binary links, as this system names them (the
# names differ between releases: libqt6core6 on Debian 12 is libqt6core6t64 on 13).
linked_packages() {
  local binary=$1 lib path
  for lib in libc.so.6 libstdc++.so.6 libQt6Core.so.6 libQt6Gui.so.6 libQt6Widgets.so.6; do
    path=$(ldd "$binary" | awk -v lib="$lib" '$1 == lib { print $3 }')
    [ -n "$path" ] || { fail "the binary does not link $lib"; continue; }
    # With a merged /usr, dpkg may know the file under /lib or under /usr/lib.
    dpkg-query -S "$path" 2>/dev/null || dpkg-query -S "${path#/usr}" 2>/dev/null \
      || dpkg-query -S "/usr$path" 2>/dev/null || fail "no package holds $path"
  done | cut -d: -f1 | sort -u
}

check_package() {
  local out=$1 version=$2 homepage=$3
  local deb
  deb=$(package_file "$out")
  [ "$(basename "$deb")" = "prismora_${version}_$(dpkg --print-architecture).deb" ] \
    || { fail "unexpected package file: '$deb'"; finish; }

  field() { dpkg-deb --field "$deb" "$1"; }
  [ "$(field Package)" = prismora ] || fail "Package: $(field Package)"
  [ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
  [ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
  [ "$(field Homepage)" = "$homepage" ] || fail "Homepage: $(field Homepage), not $homepage"
  [[ "$(field Maintainer)" =~ ^.+\ \<.+\>$ ]] || fail "Maintainer is not 'name <address>': $(field Maintainer)"
  [ -n "$(field Description)" ] || fail "no Description"

  local unpacked=$out/unpacked
  rm -rf "$unpacked"
  dpkg-deb --extract "$deb" "$unpacked"
  # Computed from the binary, plus the run-time plugins the binary does not link.
  local depends recommends
  depends=$(field Depends) recommends=$(field Recommends)
  names() { tr ',' '\n' <<<"$1" | sed 's/^ *//; s/ .*//'; }
  for dep in $(linked_packages "$unpacked/usr/bin/prismora") qt6-qpa-plugins \
             qt6-image-formats-plugins; do
    names "$depends" | grep -qxF "$dep" || fail "Depends lacks $dep: $depends"
  done
  for dep in qt6-wayland xdg-utils; do
    names "$recommends" | grep -qxF "$dep" || fail "Recommends lacks $dep: $recommends"
  done
  # The screensaver is optional: enhanced, never required.
  names "$(field Enhances)" | grep -qxF xscreensaver || fail "Enhances lacks xscreensaver"
  names "$depends,$recommends" | grep -qxF xscreensaver && fail "the package requires xscreensaver"

  local contents
  contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
  for path in ./usr/bin/prismora \
              ./usr/libexec/xscreensaver/prismora \
              ./usr/share/xscreensaver/config/prismora.xml \
              ./usr/share/applications/io.github.prismora.Prismora.desktop \
              ./usr/share/metainfo/io.github.prismora.Prismora.metainfo.xml \
              ./usr/share/icons/hicolor/32x32/apps/io.github.prismora.Prismora.png \
              ./usr/share/prismora/manual/index.html \
              ./usr/share/man/man1/prismora.1.gz \
              ./usr/share/doc/prismora/copyright \
              ./usr/share/doc/prismora/changelog.gz \
              ./usr/share/doc/prismora/manual; do
    grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
  done
  grep -v '^\./usr/' <<<"$contents" | grep -vx '\./' \
    && fail "the package installs outside /usr (above)"

  # Debian's own checks: no error and no warning; pedantic and info tags shown, and every one
  # that remains carries an override with its reason.
  lintian --pedantic -I --fail-on error,warning,info,pedantic "$deb" >"$out/lintian.log" 2>&1 \
    || { cat "$out/lintian.log" >&2; fail "lintian reports the tags above"; }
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
      fail "the build flags ask for -fcf-protection, but the binary has few landing instructions"
    fi
  fi
  if [ "$(hardening-check --help 2>&1 | grep -c -e --nobranchprotection)" -gt 0 ] \
     && [ "$(dpkg --print-architecture)" != arm64 ]; then
    exceptions+=(--nobranchprotection)
  fi
  hardening-check "${exceptions[@]}" "$unpacked/usr/bin/prismora" >"$out/hardening.log" 2>&1 \
    || { cat "$out/hardening.log" >&2; fail "hardening-check fails"; }
  # Stripped, and no path of the machine that built it (the package was built under OUT_DIR).
  if readelf -S "$unpacked/usr/bin/prismora" | grep -q '\.debug_'; then
    fail "the packaged binary is not stripped"
  fi
  if grep -rl -F "$out" "$unpacked"; then
    fail "the files above hold the build folder $out"
  fi
  finish
  echo "built $(basename "$deb"): lintian and hardening-check clean; Depends: $depends"
}

reproduce_package() {
  local source=$1 out=$2 again=$3
  local first second
  first=$(package_file "$out")
  [ -n "$first" ] || { fail "no package in $out: run the package build first"; finish; }
  bash "$source/scripts/package.sh" "$again/in/a/deeper/folder" >/dev/null \
    || { fail "scripts/package.sh failed"; finish; }
  second=$(package_file "$again/in/a/deeper/folder")
  if ! cmp "$first" "$second"; then
    # Name the files that differ, to start the search from.
    mkdir -p "$again/a" "$again/b"
    dpkg-deb -R "$first" "$again/a"
    dpkg-deb -R "$second" "$again/b"
    diff -rq "$again/a" "$again/b" >&2 || true
    fail "the package built in another folder differs from $first"
  fi
  finish
  rm -rf "$again"
  echo "built twice in different folders: the same $(basename "$first"), $(sha256sum <"$first" | cut -c1-16)"
}

# Processes this test started, stopped in reverse order on exit.
pids=()
installed_here=no
work=
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "$installed_here" = yes ] && dpkg-query -W prismora >/dev/null 2>&1; then
    apt-get remove -y -qq prismora >/dev/null 2>&1 || true
  fi
  [ -n "$work" ] && rm -rf "$work"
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
  flock -w 300 9 || { fail "another package test holds the lock"; finish; }
  if [ -n "$(package_status)" ] && [ "$(package_status)" != not-installed ]; then
    echo "SKIP: a prismora package is on this machine already ($(package_status)); leaving it alone"
    exit 77
  fi
  local deb
  deb=$(package_file "$out" | head -1)
  [ -n "$deb" ] || { fail "no package in $out: run the package build first"; finish; }
  deb=$(realpath "$deb")

  trap cleanup EXIT
  work=$(mktemp -d)
  export DEBIAN_FRONTEND=noninteractive
  local apt=(apt-get -y -qq -o DPkg::Lock::Timeout=120)
  installed_here=yes
  # As on a system whose administrator keeps no documentation: Help > Website must not need it.
  "${apt[@]}" -o "DPkg::Options::=--path-exclude=/usr/share/doc/*" install "$deb" \
    >"$work/install.log" 2>&1 \
    || { cat "$work/install.log" >&2; fail "apt-get install $deb failed"; finish; }
  [ "$(package_status)" = installed ] || fail "after apt-get install the package is '$(package_status)'"
  [ "$(command -v prismora)" = /usr/bin/prismora ] || fail "prismora on PATH is '$(command -v prismora)'"
  [ -e /usr/share/doc/prismora/copyright ] && fail "/usr/share/doc was installed despite --path-exclude"
  local files
  files=$(dpkg-query -L prismora)

  # Start the installed program as a user would, in a virtual X server with a window manager.
  Xvfb -displayfd 3 -screen 0 1024x640x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { fail "Xvfb did not start"; finish; }
  export DISPLAY=":$(cat "$work/display")"
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  # The window manager is ready once it has announced itself on the root window.
  local wm_up=
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && { wm_up=1; break; }
    sleep 0.1
  done
  [ -n "$wm_up" ] || { cat "$work/openbox.log" >&2; fail "the window manager did not start"; finish; }

  # The browser is a stand-in that notes the address it is asked to open.
  mkdir "$work/bin"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
  chmod +x "$work/bin/xdg-open"
  PATH="$work/bin:$PATH" prismora >"$work/prismora.log" 2>&1 &
  local program=$!
  pids+=("$program")
  local window
  if window=$(timeout 20 xdotool search --sync --name "^${caption}\$" | head -1) && [ -n "$window" ]; then
    # It draws: a rosette puts many colours on the screen.
    local colours=0
    for _ in $(seq 100); do
      colours=$(import -window root png:- 2>/dev/null | convert - -format %k info: 2>/dev/null || echo 0)
      [ "$colours" -ge 20 ] && break
      sleep 0.1
    done
    [ "$colours" -ge 20 ] || fail "no rosette on the screen after 10 s ($colours colours)"
    # Help > Website (the second entry of the Help menu) opens the installed manual.
    xdotool windowactivate --sync "$window" key alt+h
    sleep 0.3
    xdotool key Down Return
    for _ in $(seq 50); do [ -s "$work/opened" ] && break; sleep 0.1; done
    local manual=file:///usr/share/prismora/manual/index.html
    [ "$(cat "$work/opened" 2>/dev/null)" = "$manual" ] \
      || fail "Help > Website opened '$(cat "$work/opened" 2>/dev/null)', not $manual"
    [ -f "${manual#file://}" ] || fail "the installed manual ${manual#file://} is missing"
    xdotool windowactivate --sync "$window" key Return
    local status=0 waited=0
    while kill -0 "$program" 2>/dev/null && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
    if kill -0 "$program" 2>/dev/null; then
      fail "the program is still running 10 s after Enter"
    else
      wait "$program" || status=$?
      [ "$status" -eq 0 ] || fail "the program ended with status $status after Enter"
    fi
  else
    fail "no window named '$caption' appeared; the program said:"
    cat "$work/prismora.log" >&2
  fi

  # Remove it again: nothing of the package may stay behind.
  "${apt[@]}" remove prismora >"$work/remove.log" 2>&1 \
    || { cat "$work/remove.log" >&2; fail "apt-get remove prismora failed"; }
  installed_here=no
  local status_after
  status_after=$(package_status)
  [ -z "$status_after" ] || [ "$status_after" = not-installed ] \
    || fail "after apt-get remove the package is '$status_after', not gone"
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
    [ -e "$path" ] && fail "left behind after removal: $path"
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
