# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# shellcheck shell=bash

# What the benchmarks that run the program on real screens share: the tests' X server and sway
# sessions, the batch probes (removed again when the run ends) and the check that the run is
# root's (uprobes need root; sway and the programs then run as the user nobody). Source it with
# bench_dir set to the bench folder.

# shellcheck disable=SC2154 # bench_dir is the sourcing script's
# shellcheck source=../../tests/lib/xserver.sh
. "$bench_dir/../tests/lib/xserver.sh"
# shellcheck source=../../tests/lib/sway.sh
. "$bench_dir/../tests/lib/sway.sh"
# shellcheck source=batches.sh
. "$bench_dir/lib/batches.sh"
cleanup_more() { remove_batch_probes; }
[ "$(id -u)" = 0 ] || fail "run as root"
