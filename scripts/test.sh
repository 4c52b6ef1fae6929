#!/usr/bin/env bash
# Builds Vorn with its tests and runs every test through CTest.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/scripts/install-deps.sh"
cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$repo/build" -j"$(nproc)"
ctest --test-dir "$repo/build" --output-on-failure -j"$(nproc)"
