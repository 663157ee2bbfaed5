#!/usr/bin/env bash
# Installs the Debian packages a build needs, only those missing.
#   scripts/install-deps.sh build   the program (compiler, CMake, ncursesw, xxhash's header)
#   scripts/install-deps.sh test    + GoogleTest, tmux, faketime, GNU time (a program's own
#                                   peak memory), clang for fuzzing,
#                                   clang-format for the layout check, python3-jsonschema
#                                   for the check of the statistics' JSON against its
#                                   schema, and
#                                   ansilove, Chromium, DejaVu fonts and libpng for the
#                                   tests that look at the viewer's pictures, and
#                                   Java (default-jre-headless) and npm with the Nu Html
#                                   Checker (npm's vnu-jar, VNU_VERSION below) for the
#                                   test that the web pages are valid; the checker goes
#                                   to VESPHOLO_VNU_DIR (default /var/cache/vespholo-vnu),
#                                   its vnu.jar in node_modules/vnu-jar/build/dist/
#   scripts/install-deps.sh bench   + Google Benchmark, GNU time, tmux
#   scripts/install-deps.sh package + what making and checking the Debian package takes:
#                                   dpkg-dev and file (CPack's dependency list),
#                                   lintian, man-db, systemd (systemd-analyze)
#   scripts/install-deps.sh container + debootstrap and systemd-nspawn, for the test of
#                                   the package in a booted Debian (test-systemd.sh)
# While another apt or dpkg holds the package manager's lock (an unattended
# upgrade, say), it waits for it, up to APT_LOCK_WAIT seconds (default 600).
set -euo pipefail

want=(g++ cmake ninja-build pkg-config libncurses-dev libxxhash-dev)
case "${1:-build}" in
  build) ;;
  test) want+=(libgtest-dev libgmock-dev tmux faketime time clang clang-format libclang-rt-14-dev
               python3-jsonschema ansilove chromium fonts-dejavu-core libpng-dev
               default-jre-headless)
        # npm as Debian has it, unless a Node.js of another make brought its own.
        command -v npm >/dev/null || want+=(npm) ;;
  bench) want+=(libgtest-dev libgmock-dev libbenchmark-dev time tmux) ;;
  package) want+=(dpkg-dev file lintian man-db systemd) ;;
  container) want+=(dpkg-dev file debootstrap systemd-container) ;;
  *) echo "usage: $0 [build|test|bench|package|container]" >&2; exit 2 ;;
esac

# The Nu Html Checker, for the tests: one version, in a directory of its
# own (never the source tree).
VNU_VERSION=26.9.27
vnu_dir=${VESPHOLO_VNU_DIR:-/var/cache/vespholo-vnu}
install_vnu() {
  [ "${1:-build}" = test ] || return 0
  [ -f "$vnu_dir/.vnu-$VNU_VERSION" ] && return 0
  command -v npm >/dev/null || { echo "no npm: the Nu Html Checker is not installed" >&2; return 1; }
  echo "installing: vnu-jar $VNU_VERSION (npm) in $vnu_dir"
  if "${sudo[@]}" mkdir -p "$vnu_dir" &&
      "${sudo[@]}" npm install --prefix "$vnu_dir" --no-audit --no-fund --loglevel=error \
        "vnu-jar@$VNU_VERSION" >/dev/null; then
    "${sudo[@]}" touch "$vnu_dir/.vnu-$VNU_VERSION"
  else
    echo "the Nu Html Checker could not be installed: the test of the pages' validity" \
      "skips (and fails under CI)" >&2
  fi
}

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi

missing=()
for pkg in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -eq 0 ]; then
  install_vnu "${1:-build}"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
fi
lock_wait=${APT_LOCK_WAIT:-600}
echo "installing: ${missing[*]}"
# apt-get update has no lock timeout of its own: while another apt holds
# the package lists it fails at once, so it is tried again.
waited=0
until out=$("${sudo[@]}" env LC_ALL=C apt-get update -qq 2>&1); do
  if ! grep -q "Could not get lock" <<<"$out" || [ "$waited" -ge "$lock_wait" ]; then
    printf '%s\n' "$out" >&2
    exit 1
  fi
  [ "$waited" -eq 0 ] && echo "waiting for another package manager to finish (apt's lock is held)"
  sleep 5
  waited=$((waited + 5))
done
[ -z "$out" ] || printf '%s\n' "$out"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  -o DPkg::Lock::Timeout="$lock_wait" "${missing[@]}"
install_vnu "${1:-build}"
