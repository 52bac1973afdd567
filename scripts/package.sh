#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the Debian package of prismora from debian/ (installing what is missing) with
# dpkg-buildpackage, in a clean copy of the source tree, and leaves the binary package in
# OUT_DIR (build-package/ by default).
#
#   scripts/package.sh [OUT_DIR]
# DEB_BUILD_OPTIONS is passed on (nocheck, parallel=N...).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-package}")
bash scripts/install-deps.sh build

version=$(dpkg-parsechangelog -S Version)
# The files of the source tree, without build folders (what git tracks and does not ignore, or
# else everything but the build output), packed before OUT_DIR is made: it may lie in the tree.
snapshot=$(mktemp)
trap 'rm -f "$snapshot"' EXIT
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard \
    | while IFS= read -r -d '' file; do
        [ -e "$file" ] && printf '%s\0' "$file"
      done | tar --null --no-recursion -T - -cf "$snapshot"
else
  tar --exclude='./build*' --exclude='./obj-*' --exclude=./debian/prismora \
    --exclude=./debian/.debhelper -cf "$snapshot" .
fi
rm -rf "$out"
tree=$out/source/prismora-$version
mkdir -p "$tree"
tar -C "$tree" -xf "$snapshot"

(cd "$tree" && dpkg-buildpackage -us -uc -b) >"$out/build.log" 2>&1 \
  || { tail -40 "$out/build.log" >&2; echo "package.sh: the package build failed; see $out/build.log" >&2; exit 1; }
mv "$out"/source/*.deb "$out"/source/*.buildinfo "$out"/source/*.changes "$out/"
find "$out/source" -maxdepth 1 -name '*.ddeb' -exec mv -t "$out" {} +
rm -rf "$out/source"
ls "$out"/prismora_*.deb
