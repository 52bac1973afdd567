#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the Debian package of prismora (installing what is missing) into build-package/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DPRISMORA_BUILD_TESTS=OFF -DPRISMORA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-package -j2
(cd build-package && cpack -G DEB)
ls build-package/prismora_*.deb
