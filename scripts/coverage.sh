#!/usr/bin/env bash
# Which lines of the program the tests run: builds the coverage preset (gcc's
# --coverage counters, a debug build, in build-coverage), runs the whole
# suite there and writes an HTML report of src/ and tools/ line by line.
#
#   scripts/coverage.sh [ctest arguments...]    e.g. -R Stats to run some tests only
#
# Open build-coverage/coverage/index.html in a browser. A way to find what no
# test reaches, not a figure to reach: nothing fails on it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test coverage

jobs=$(nproc)
cmake --preset coverage >/dev/null
cmake --build --preset coverage -j "$jobs"
# Counters from a run before would add up with this one's.
find build-coverage -name '*.gcda' -delete
status=0
ctest --preset coverage -j "$jobs" "$@" || status=$?

rm -rf build-coverage/coverage
mkdir -p build-coverage/coverage
gcovr --root . --object-directory build-coverage --filter 'src/' --filter 'tools/' \
  --exclude-unreachable-branches --print-summary \
  --html-details build-coverage/coverage/index.html --html-title "vespholo: what the tests run"
echo "coverage: open build-coverage/coverage/index.html"
[ "$status" -eq 0 ] || echo "coverage: some tests failed (ctest status $status); the report counts what ran"
