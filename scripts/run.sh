#!/usr/bin/env bash
# Builds Vorn and starts it; an optional folder or picture path is passed through
# (a relative path counts from the folder you run this from).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/scripts/install-deps.sh"
cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$repo/build" -j"$(nproc)"
exec "$repo/build/bin/vorn" "$@"
