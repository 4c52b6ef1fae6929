#!/usr/bin/env bash
# Builds Vorn (the program and its PNG plug-in only, optimised) and starts it; an
# optional folder or picture path is passed through (a relative path counts from the
# folder you run this from).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/scripts/install-deps.sh"
cmake -S "$repo" -B "$repo/build-run" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$repo/build-run" -j"$(nproc)" --target vorn
exec "$repo/build-run/bin/vorn" "$@"
