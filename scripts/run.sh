#!/usr/bin/env bash
# Builds Vorn (the program, its plug-ins and its helpers, optimised; no tests, no
# benchmarks) and starts it; optional folder or picture paths are passed through (a
# relative path counts from the folder you run this from). The Debian package is made
# from this build (`cpack -G DEB` in build-run/), so it builds what the package holds.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/scripts/install-deps.sh"
cmake -S "$repo" -B "$repo/build-run" -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_TESTS=OFF >/dev/null
cmake --build "$repo/build-run" -j"$(nproc)"
exec "$repo/build-run/bin/vorn" "$@"
