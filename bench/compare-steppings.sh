#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs bench_batch of two builds in turns, ROUNDS times each (default 2), so that both meet the
# machine's load alike, and prints each run's summary: for comparing the rasteriser of one
# commit with another's (build the other commit's tree in a second build folder).
#
#   bench/compare-steppings.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR [ROUNDS] [bench_batch options]
set -euo pipefail
before=$1
after=$2
rounds=${3:-2}
shift $(( $# > 3 ? 3 : $# ))
for build in "$before" "$after"; do
  [ -x "$build/bench/bench_batch" ] || { echo "build $build/bench/bench_batch first" >&2; exit 1; }
done
for round in $(seq "$rounds"); do
  for build in "$before" "$after"; do
    echo "== round $round: $build"
    "$build/bench/bench_batch" --benchmark_min_time=0.05 "$@" | sed -n '/batch (median wall time)/,$p'
  done
done
