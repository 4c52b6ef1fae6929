#!/usr/bin/env bash
# Builds Vorn with its tests and runs every test through CTest.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/scripts/install-deps.sh" --tests
cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$repo/build" -j"$(nproc)"
ctest --test-dir "$repo/build" --output-on-failure -j"$(nproc)"

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer, built by
# clang, with the fuzz targets each run for a short while over its seed corpus.
CC=clang CXX=clang++ cmake -S "$repo" -B "$repo/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORN_SANITIZE=ON -DVORN_FUZZ=ON -DVORN_FUZZ_SECONDS=10 >/dev/null
cmake --build "$repo/build-sanitize" -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$repo/build-sanitize" --output-on-failure -j"$(nproc)"
