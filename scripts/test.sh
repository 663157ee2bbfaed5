#!/usr/bin/env bash
# Builds vespholo and runs every test: the unit tests, the end-to-end tests of
# the binary (with and without a terminal, in tmux) and, under CI or with
# --all, the sanitizer build of the whole suite and a short fuzzing run.
#
#   scripts/test.sh [--all] [--fuzz-seconds N]
#
# --all also builds build-asan (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs the whole suite there, then builds the fuzzers and runs each for
# N seconds (default 30) on its seed corpus; any crash fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."

all=0
fuzz_seconds=30
while [ $# -gt 0 ]; do
  case "$1" in
    --all) all=1 ;;
    --fuzz-seconds) fuzz_seconds=$2; shift ;;
    *) echo "usage: $0 [--all] [--fuzz-seconds N]" >&2; exit 2 ;;
  esac
  shift
done
[ -n "${CI:-}" ] && all=1

scripts/install-deps.sh test

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

if [ "$all" -eq 1 ]; then
  echo "== the suite under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESPHOLO_SANITIZE=ON >/dev/null
  cmake --build build-asan -j "$jobs"
  # faketime's LD_PRELOAD library loads before the ASan runtime in the
  # end-to-end tests; that order is harmless here.
  ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

  echo "== fuzzing, $fuzz_seconds s a target"
  fuzz/run-fuzz.sh "$fuzz_seconds"
fi
