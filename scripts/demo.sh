#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds both plug-ins and shows what they declare to a host.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
for plugin in build/plugins/SorvantaPhaseStereo.so build/plugins/SorvantaPhaseMono.so; do
  build/tools/vsttool info "$plugin"
  echo
done
