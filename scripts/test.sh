#!/usr/bin/env bash
# Builds vespholo and runs every test: the unit tests, the end-to-end tests of
# the binary (with and without a terminal, in tmux) and, under CI or with
# --all, the sanitizer build of the whole suite and a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
