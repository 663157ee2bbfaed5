#!/usr/bin/env bash
# Builds vespholo and runs every test: the unit tests, the end-to-end tests of
# the binary (with and without a terminal, in tmux) and, under CI or with
# --all, the check that every C++ file is as clang-format leaves it
# (scripts/check-format.sh), a build with clang, the sanitizer build of the whole suite, the
# builds for arm64 and armhf with the whole suite under qemu and their packages, the
# Debian package, the package in a booted Debian with systemd (scripts/test-systemd.sh; where
# this machine cannot boot one it is reported as skipped) and a short fuzzing run.
#
#   scripts/test.sh [--all] [--werror] [--fuzz-seconds N]
#
# The builds are the presets of CMakePresets.json: release in build/, and with
# --all clang in build-clang/ (the whole suite again, built by clang), asan in
# build-asan/ (AddressSanitizer and
# UndefinedBehaviorSanitizer, the whole suite), arm64 and armhf in build-arm64/
# and build-armhf/ (cross-built, the whole suite run under qemu-user-static;
# their packages built and checked: scripts/test-package.sh --arch), the package (built, checked
# with lintian, installed, run and removed: scripts/test-package.sh) and fuzz
# in build-fuzz/ (each target for N seconds, default 30, on its seed corpus;
# any crash fails the script). --werror makes every compiler warning an
# error. CI (the environment variable CI set) means --all --werror.
set -euo pipefail
cd "$(dirname "$0")/.."

all=0
werror=OFF
fuzz_seconds=30
while [ $# -gt 0 ]; do
  case "$1" in
    --all) all=1 ;;
    --werror) werror=ON ;;
    --fuzz-seconds) fuzz_seconds=$2; shift ;;
    *) echo "usage: $0 [--all] [--werror] [--fuzz-seconds N]" >&2; exit 2 ;;
  esac
  shift
done
if [ -n "${CI:-}" ]; then
  all=1
  werror=ON
fi

# The suite's packages; with --all also the layout check's and clang's (the
# package's come with its own test).
if [ "$all" -eq 1 ]; then
  scripts/install-deps.sh test lint clang
else
  scripts/install-deps.sh test
fi

jobs=$(nproc)
skipped=()
cmake --preset release -DVESPHOLO_WERROR="$werror" >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

if [ "$all" -eq 1 ]; then
  echo "== the layout of the code"
  scripts/check-format.sh

  echo "== the build with clang"
  cmake --preset clang -DVESPHOLO_WERROR="$werror" >/dev/null
  cmake --build --preset clang -j "$jobs"
  ctest --preset clang -j "$jobs"

  echo "== the suite under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake --preset asan -DVESPHOLO_WERROR="$werror" >/dev/null
  cmake --build --preset asan -j "$jobs"
  # The preset sets ASAN_OPTIONS: the end-to-end tests' preloaded libraries
  # (fixed_clock, emfile_once) load before the ASan runtime, an order that is
  # harmless here.
  ctest --preset asan -j "$jobs"

  echo "== arm64 and armhf: the suite under qemu, and their packages"
  scripts/install-deps.sh cross
  for arch in arm64 armhf; do
    cmake --preset "$arch" -DVESPHOLO_WERROR="$werror" >/dev/null
    cmake --build --preset "$arch" -j "$jobs"
    started=$SECONDS
    ctest --preset "$arch" -j "$jobs"
    echo "the $arch suite under qemu took $((SECONDS - started)) s on $jobs processors"
    VESPHOLO_WERROR="$werror" scripts/test-package.sh --arch "$arch"
  done

  echo "== the Debian package"
  VESPHOLO_WERROR="$werror" scripts/test-package.sh

  echo "== the package in a booted Debian with systemd"
  systemd_status=0
  VESPHOLO_WERROR="$werror" scripts/test-systemd.sh || systemd_status=$?
  case "$systemd_status" in
    0) ;;
    77) skipped+=("the package in a booted Debian with systemd (see its SKIPPED line above)") ;;
    *) echo "test.sh: the test in a booted Debian failed" >&2; exit 1 ;;
  esac

  echo "== fuzzing, $fuzz_seconds s a target"
  VESPHOLO_WERROR="$werror" fuzz/run-fuzz.sh "$fuzz_seconds"
fi

for what in "${skipped[@]}"; do
  echo "SKIPPED, not passed: $what"
done
echo "test.sh: all passed${skipped[*]:+, but for what was skipped}"
