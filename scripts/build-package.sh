#!/usr/bin/env bash
# Builds the Debian package (the package preset, in build-package) and
# prints its path: build-package/vespholo_VERSION_ARCH.deb.
#
#   scripts/build-package.sh
#
# VESPHOLO_WERROR=ON makes a compiler warning an error. What the build
# prints goes to standard error, so that standard output is the path alone.
set -euo pipefail
cd "$(dirname "$0")/.."
{
  cmake --preset package -DVESPHOLO_WERROR="${VESPHOLO_WERROR:-OFF}" >/dev/null
  cmake --build --preset package -j "$(nproc)"
  rm -f build-package/vespholo_*.deb
  cpack --preset package >/dev/null
} >&2
debs=(build-package/vespholo_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "build-package: expected one package in build-package" >&2
  exit 1
fi
echo "$PWD/${debs[0]}"
