#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs prismora into a temporary root (DESTDIR, prefix /usr) and checks that every file a user's
# system receives is in its place, with nothing missing and nothing extra.
#
#   layout.sh BUILD_DIR STAGE_DIR APP_ID VERSION
# The installed tree stays in STAGE_DIR for the validator tests that follow.
set -euo pipefail
build=$1 stage=$2 id=$3 version=$4

# shellcheck source=../lib/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"

rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null

icon_sizes=(16 22 24 32 48 64 128 256)
expected=(
  usr/bin/prismora
  usr/libexec/xscreensaver/prismora
  usr/share/xscreensaver/config/prismora.xml
  "usr/share/applications/$id.desktop"
  usr/share/applications/screensavers/prismora.desktop
  "usr/share/metainfo/$id.metainfo.xml"
  usr/share/prismora/manual/index.html
  usr/share/prismora/manual/screenshot.png
  usr/share/man/man1/prismora.1
)
for size in "${icon_sizes[@]}"; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done

# The installed files, exactly.
diff -u <(printf '%s\n' "${expected[@]}" | sort) \
        <(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | sort) \
  || report_failure "installed files differ from the expected list (- expected, + installed)"

[ -x "$stage/usr/bin/prismora" ] || report_failure "usr/bin/prismora is not executable"
# The screensaver daemon's entry is a relative link to the program, and its settings
# description is well-formed.
[ "$(readlink "$stage/usr/libexec/xscreensaver/prismora")" = ../../bin/prismora ] ||
  report_failure "usr/libexec/xscreensaver/prismora is not a relative link to usr/bin/prismora"
xmllint --noout "$stage/usr/share/xscreensaver/config/prismora.xml" ||
  report_failure "the screensaver settings description is not well-formed"

# Each icon is a PNG of the size its folder names (width and height from the IHDR chunk).
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'; }
for size in "${icon_sizes[@]}"; do
  icon="$stage/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$icon" ] || continue
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || report_failure "$icon is not a PNG"
  [ "$(png_size "$icon")" = "${size}x${size}" ] || report_failure "$icon is $(png_size "$icon"), not ${size}x${size}"
done

# The desktop entry starts the installed binary and names the installed icon.
desktop="$stage/usr/share/applications/$id.desktop"
if [ -f "$desktop" ]; then
  exec_line=$(sed -n 's/^Exec=//p' "$desktop")
  [ -x "$stage/usr/bin/${exec_line%% *}" ] || report_failure "Exec=$exec_line is not an installed program"
  [ "$(sed -n 's/^Icon=//p' "$desktop")" = "$id" ] || report_failure "Icon= does not name $id"
fi

# The entry of MATE's and Xfce's screensavers starts the installed program (the screensaver
# daemon's link to it) in the screensaver mode, and is theirs alone: hidden from menus. Started
# as the entry says with no display, the program answers as the screensaver mode does.
saver_entry="$stage/usr/share/applications/screensavers/prismora.desktop"
if [ -f "$saver_entry" ]; then
  key() { sed -n "s/^$1=//p" "$2"; }
  program=$(key TryExec "$saver_entry")
  [ "$(key Exec "$saver_entry")" = "/usr/libexec/xscreensaver/prismora -root" ] ||
    report_failure "the screensavers' entry: Exec=$(key Exec "$saver_entry"), not the installed program with -root"
  [ "$program" = /usr/libexec/xscreensaver/prismora ] || report_failure "the screensavers' entry: TryExec=$program"
  [ "$(readlink -f "$stage$program")" = "$(readlink -f "$stage/usr/bin/prismora")" ] ||
    report_failure "the screensavers' entry: $program does not lead to the installed program"
  [ "$(key NoDisplay "$saver_entry")" = true ] || report_failure "the screensavers' entry shows in menus"
  [ "$(key Categories "$saver_entry")" = "Screensaver;" ] ||
    report_failure "the screensavers' entry: Categories=$(key Categories "$saver_entry"), not Screensaver;"
  [ "$(key OnlyShowIn "$saver_entry")" = "MATE;XFCE;" ] ||
    report_failure "the screensavers' entry: OnlyShowIn=$(key OnlyShowIn "$saver_entry"), not MATE;XFCE;"
  read -r -a command <<<"$(key Exec "$saver_entry")"
  status=0
  answer=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$stage${command[0]}" "${command[@]:1}" 2>&1) ||
    status=$?
  if [ "$status" != 2 ] || [ "$answer" != "prismora: no X11 display to draw on (DISPLAY is not set)" ]; then
    report_failure "the screensavers' entry's command, with no display: status $status, '$answer'"
  fi
fi

# The metainfo carries this version as its newest release, with every placeholder filled in.
metainfo="$stage/usr/share/metainfo/$id.metainfo.xml"
if [ -f "$metainfo" ]; then
  grep -q '@[A-Z_]*@' "$metainfo" && report_failure "unfilled placeholder in $metainfo: $(grep -o '@[A-Z_]*@' "$metainfo" | head -1)"
  release=$(xmllint --xpath 'string(//releases/release[1]/@version)' "$metainfo")
  [ "$release" = "$version" ] || report_failure "metainfo release is '$release', not '$version'"
  [ "$(xmllint --xpath 'string(/component/id)' "$metainfo")" = "$id" ] || report_failure "metainfo id is not $id"
fi

# The manual page is well-formed for man, names this version and the installed manual.
manpage="$stage/usr/share/man/man1/prismora.1"
if [ -f "$manpage" ]; then
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$manpage" 2>&1 >/dev/null)
  [ -z "$warnings" ] || report_failure "man warns about prismora.1: $warnings"
  grep -q "^\.TH PRISMORA 1 [0-9-]* \"prismora $version\"" "$manpage" || report_failure "prismora.1 does not name version $version"
  grep -q '^\.I /.*/share/prismora/manual/index.html$' "$manpage" || report_failure "prismora.1 does not name the installed manual"
fi

# The manual is well-formed, and every local link and image it uses resolves.
manual="$stage/usr/share/prismora/manual/index.html"
if [ -f "$manual" ]; then
  xmllint --noout "$manual" || report_failure "the manual is not well-formed"
  ids=$(xmllint --xpath '//@id' "$manual" 2>/dev/null | sed 's/ *id="\([^"]*\)"/\1\n/g')
  for ref in $(xmllint --xpath '//@src|//@href' "$manual" 2>/dev/null | sed 's/ *[a-z]*="\([^"]*\)"/\1\n/g'); do
    case $ref in
      http://* | https://*) ;;
      \#*) grep -qx "${ref#\#}" <<<"$ids" || report_failure "the manual links to missing anchor $ref" ;;
      *) [ -f "$(dirname "$manual")/$ref" ] || report_failure "the manual uses $ref, which is not installed" ;;
    esac
  done
fi

# Installed under /usr/local, as the README's commands do, the screensaver's settings program
# finds the settings description only through the one step that the README, the manual page
# and the manual give: that step, done in a second temporary root (where the daemon's package
# made the folder), leaves a link there that leads to the installed description, and leads to
# it on the real system too.
readme=$(dirname "${BASH_SOURCE[0]}")/../../README.md
step=$(sed -n 's/^    \(sudo ln -sr .*\)$/\1/p' "$readme")
if [ -z "$step" ] || [ "$(wc -l <<<"$step")" != 1 ]; then
  report_failure "the README gives no one step that links the settings description (sudo ln -sr ...)"
else
  [ ! -f "$manpage" ] || LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$manpage" 2>/dev/null | grep -qF -- "$step" ||
    report_failure "prismora.1 does not give the README's step: $step"
  [ ! -f "$manual" ] || grep -qF -- "$step" "$manual" || report_failure "the manual does not give the README's step: $step"
  local_stage=$WORK_DIR/local
  DESTDIR="$local_stage" cmake --install "$build" --prefix /usr/local >/dev/null
  mkdir -p "$local_stage/usr/share/xscreensaver/config"
  read -r -a words <<<"${step#sudo }"
  # ln -sr FILE FOLDER, both moved into the temporary root.
  "${words[0]}" "${words[1]}" "$local_stage${words[2]}" "$local_stage${words[3]}" ||
    report_failure "the README's step fails: $step"
  grep -qx 'Exec=/usr/local/libexec/xscreensaver/prismora -root' \
    "$local_stage/usr/local/share/applications/screensavers/prismora.desktop" ||
    report_failure "installed under /usr/local, the screensavers' entry does not start /usr/local/libexec/xscreensaver/prismora"
  linked=$local_stage/usr/share/xscreensaver/config/prismora.xml
  if ! { [ -L "$linked" ] && [[ $(readlink "$linked") != *"$local_stage"* ]] &&
    cmp -s "$linked" "$local_stage/usr/local/share/xscreensaver/config/prismora.xml"; }; then
    report_failure "after the README's step, /usr/share/xscreensaver/config/prismora.xml is no relative link to the installed description"
  fi
fi

finish
echo "installed $(find "$stage" -type f | wc -l) files in their places"
