#!/usr/bin/env bash
# Builds Vorn and runs the step benchmark on an X server of its own; its options
# (--cores N, --steps N, --program PATH, --startup-only) are passed through.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/scripts/install-deps.sh" --tests
cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$repo/build" -j"$(nproc)" --target bench_steps
exec "$repo/build/bench/bench_steps" "$@"
