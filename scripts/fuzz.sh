#!/usr/bin/env bash
# Runs every fuzz target for longer than the test command does: SECONDS each (600 by
# default), all at once. New inputs land in build-sanitize/fuzz-found/, crashes in
# build-sanitize/fuzz-artifacts/.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
"$repo/scripts/install-deps.sh" --tests
CC=clang CXX=clang++ cmake -S "$repo" -B "$repo/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORN_SANITIZE=ON -DVORN_FUZZ=ON -DVORN_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$repo/build-sanitize" -j"$(nproc)"
ctest --test-dir "$repo/build-sanitize" -L fuzz --output-on-failure -j"$(nproc)"
