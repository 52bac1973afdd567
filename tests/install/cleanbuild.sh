#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The package built as a distribution builds it: in a clean chroot of one Debian release, made
# with debootstrap from the Debian archive this machine's apt sources name, holding nothing but
# build-essential and what debian/control declares. One step a call, so that a failure names
# the release and the step; the chroot is made once and kept between the steps.
#
#   cleanbuild.sh STEP RELEASE WORK_DIR SOURCE_DIR [VERSION HOMEPAGE CAPTION]
#
#   chroot   makes WORK_DIR/RELEASE with debootstrap, copies the source tree in and installs
#            the Build-Depends of its debian/control (apt-get build-dep)
#   build    builds the package from the copy with scripts/package.sh, as a developer does
#   check    installs that release's lintian and hardening-check and checks the package with
#            tests/install/package.sh check (fields, contents, lintian --pedantic, hardening)
#   install  installs the package with its test tools and starts the installed program in Xvfb
#            with a window manager until a rosette is drawn (tests/install/package.sh install)
#   reproducible  builds the package again in another, deeper folder: it must be the very same
#   tests    installs the tests' tools, builds the tests and runs the unit tests and the tests
#            of the built program in a real X server, as scripts/test.sh runs them
#   remove   removes WORK_DIR/RELEASE, after making sure nothing is mounted inside it
#
# Every command inside the chroot runs in a mount namespace of its own: the file systems it
# needs (/proc, /dev, /sys) are mounted there and vanish with it, whatever way the step ends.
# Needs root; as any other user every step is skipped (exit status 77).
set -euo pipefail

step=${1:?step} release=${2:?release} work=${3:?work dir} source=${4:?source dir}
version=${5:-} homepage=${6:-} caption=${7:-}
root=$work/$release

# A failure names the release and the step.
# shellcheck source=../lib/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
FAIL_PREFIX="$release: $step: "

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: a build chroot needs root"
  exit 77
fi

# The Debian archive the machine's apt sources name: the one that serves its release's main
# suite (not the security archive, not -updates).
archive() {
  # shellcheck disable=SC2016 # apt-get fills in the $(FIELD)s, not the shell
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 2>/dev/null \
    | awk '$2 !~ /-/ && $3 == "main" { print $1; exit }'
}

# Runs a command inside the chroot, in a private mount namespace, with a clean environment.
in_chroot() {
  local script
  script=$(
    cat <<'EOF'
    root=$1; shift
    # The chroot's root a mount point of its own, as a system's root is: commands inside
    # may then make their own private mount namespaces.
    mount --bind "$root" "$root"
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount -t sysfs sysfs "$root/sys"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
      LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
EOF
  )
  unshare --mount --propagation private -- bash -eu -c "$script" in_chroot "$root" "$@"
}

apt_in_chroot() {
  in_chroot apt-get -y -qq -o APT::Install-Recommends=false "$@"
}

# Copies the files of the source tree (what git tracks and does not ignore, or else everything
# but build folders) to /src/prismora in the chroot.
copy_source() {
  local target=$root/src/prismora
  rm -rf "$target"
  mkdir -p "$target"
  if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source" ls-files -z --cached --others --exclude-standard \
      | (cd "$source" && while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done) \
      | tar -C "$source" --null --no-recursion -T - -cf - | tar -C "$target" -xf -
  else
    tar -C "$source" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$target" -xf -
  fi
}

make_chroot() {
  [ -e "$root" ] && remove_chroot
  local mirror
  mirror=$(archive)
  [ -n "$mirror" ] || fail "the apt sources name no Debian archive (apt-get indextargets)"
  mkdir -p "$work"
  debootstrap --variant=buildd "$release" "$root" "$mirror" >"$work/$release-debootstrap.log" 2>&1 \
    || { tail -20 "$work/$release-debootstrap.log" >&2; fail "debootstrap $release $mirror failed"; }
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # No service is started by a package's installation inside the chroot.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod +x "$root/usr/sbin/policy-rc.d"
  copy_source
  apt_in_chroot update || fail "apt-get update failed"
  in_chroot sh -c 'cd /src/prismora && apt-get -y -qq build-dep ./' \
    || fail "apt-get build-dep could not install the declared Build-Depends"
  echo "$release: chroot from $mirror with build-essential and the Build-Depends"
}

build_package() {
  [ -d "$root/src/prismora" ] || fail "no chroot: run the chroot step first"
  in_chroot bash /src/prismora/scripts/package.sh /out \
    || fail "the package does not build from its declared Build-Depends"
}

check_package() {
  apt_in_chroot install lintian devscripts binutils >/dev/null \
    || fail "installing lintian and devscripts failed"
  in_chroot bash /src/prismora/tests/install/package.sh check /out "$version" "$homepage" \
    || fail "the package checks failed (above)"
}

install_package() {
  local tools
  mapfile -t tools < <(bash "$source/scripts/install-deps.sh" list-x11)
  apt_in_chroot install "${tools[@]}" >/dev/null || fail "installing the X server and its tools failed"
  in_chroot bash /src/prismora/tests/install/package.sh install /out "$caption" \
    || fail "the installed program failed (above)"
}

build_again() {
  in_chroot bash /src/prismora/tests/install/package.sh reproducible /src/prismora /out /again \
    || fail "the package built again differs (above)"
}

run_tests() {
  in_chroot bash /src/prismora/scripts/install-deps.sh test >/dev/null \
    || fail "installing the tests' tools failed"
  in_chroot bash -euc '
    cd /src/prismora
    cmake -S . -B /build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRISMORA_BUILD_TESTS=ON \
      -DPRISMORA_BUILD_BENCHMARKS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
    cmake --build /build
    # The source lints, the long run and the package tests are the host run'"'"'s.
    ctest --test-dir /build --output-on-failure --timeout 600 \
      --label-exclude "long|package|lint"' \
    || fail "the tests failed (above)"
}

remove_chroot() {
  [ -e "$root" ] || return 0
  if findmnt -rn -o TARGET | grep -q -F "$root"; then
    findmnt -rn -o TARGET | grep -F "$root" >&2
    fail "file systems are still mounted inside $root: not removing it"
  fi
  rm -rf --one-file-system "$root"
}

case $step in
  chroot) make_chroot ;;
  build) build_package ;;
  check) check_package ;;
  install) install_package ;;
  reproducible) build_again ;;
  tests) run_tests ;;
  remove) remove_chroot; echo "$release: chroot removed" ;;
  *) echo "usage: $0 chroot|build|check|install|reproducible|tests|remove RELEASE WORK_DIR SOURCE_DIR" \
          "[VERSION HOMEPAGE CAPTION]" >&2
     exit 2 ;;
esac
