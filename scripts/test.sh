#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks that every C++ source file is laid out as .clang-format says, then builds prismora with
# its tests (installing what is missing) and runs every test: once in the normal build, once
# built with AddressSanitizer and UndefinedBehaviorSanitizer (leak detection on), where any
# report fails the test that caused it. The long run is left to the normal build: under the
# sanitizers it would take most of an hour. Last, the tests of the threads that
# draw batches run once more built with ThreadSanitizer, where any data race fails them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# The layout first, before the long builds: clang-format names each line it would change, and
# any such line fails the run. The files are the ones git tracks, or in a tree without git all
# below the source folders. The tree is laid out by clang-format 14, Debian 12's. Debian 13's
# clang-format 19 lays out today's tree the same, but later releases change how some constructs
# are laid out (braces after a declaration, lambdas as the last argument), so the check is left
# to 14; where it is missing the check is left out, and says so.
formatter=$(command -v clang-format-14 || true)
if [ -z "$formatter" ] && clang-format --version 2>/dev/null | grep -q ' version 14\.'; then
  formatter=clang-format
fi
if [ -n "$formatter" ]; then
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h'
  else
    find src tests tools bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0
  fi | xargs -0 -r "$formatter" --dry-run --Werror ||
    { echo "FAIL: the lines above are not laid out as .clang-format says (clang-format -i FILE)" >&2
      exit 1; }
else
  echo "NOTE: clang-format 14 is not installed: the layout of the C++ files is not checked" >&2
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRISMORA_BUILD_TESTS=ON \
  -DPRISMORA_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure --timeout 600 "$@"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPRISMORA_SANITIZE=ON \
  -DPRISMORA_BUILD_TESTS=ON -DPRISMORA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure --timeout 900 --label-exclude long "$@"

# Only the tests whose threads share the picture are built here, to keep the run short: the
# threads themselves, and the window driven through its menus, keys and dialogs as a user does
# (test_menucommands, and test_commandsequences over shorter random runs), where every command
# that changes the picture meets the drawing thread, and saves meet the saver's thread.
tsan_tests=(test_drawingthread test_window test_bandpool test_framecopy test_framebeat test_engine
  test_menucommands
  test_commandsequences)
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRISMORA_SANITIZE_THREAD=ON \
  -DPRISMORA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-tsan --target "${tsan_tests[@]}"
PRISMORA_MODEL_STEPS=200 \
TSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/tsan.supp:ignore_noninstrumented_modules=1:halt_on_error=1:exitcode=66 \
  ctest --test-dir build-tsan --output-on-failure --timeout 900 \
    -R "^($(IFS='|'; echo "${tsan_tests[*]}"))\$" "$@"
