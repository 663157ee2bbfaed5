#!/usr/bin/env bash
# Builds the Debian package (the package preset, in build-package) and
# prints its path: build-package/vespholo_VERSION_ARCH.deb. Given arm64 or
# armhf, the package for that architecture instead, cross-built by the
# preset package-ARCH in build-package-ARCH (scripts/install-deps.sh cross).
#
#   scripts/build-package.sh [arm64|armhf]
#
# VESPHOLO_WERROR=ON makes a compiler warning an error. What the build
# prints goes to standard error, so that standard output is the path alone.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=package
case "${1:-}" in
  "") ;;
  arm64 | armhf) preset=package-$1 ;;
  *) echo "usage: $0 [arm64|armhf]" >&2; exit 2 ;;
esac
dir=build-$preset
{
  cmake --preset "$preset" -DVESPHOLO_WERROR="${VESPHOLO_WERROR:-OFF}" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
  rm -f "$dir"/vespholo_*.deb
  cpack --preset "$preset" >/dev/null
} >&2
debs=("$dir"/vespholo_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "build-package: expected one package in $dir" >&2
  exit 1
fi
echo "$PWD/${debs[0]}"
