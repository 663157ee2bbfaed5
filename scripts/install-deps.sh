#!/usr/bin/env bash
# Installs the Debian packages a step needs, only those missing. Give one or
# more steps; what building the programs needs comes with each.
#   scripts/install-deps.sh build          the programs: compiler, CMake, Ninja, ncursesw,
#                                          xxhash's header
#   scripts/install-deps.sh package        + making the Debian package: dpkg-dev and
#                                          file (CPack's dependency list)
#   scripts/install-deps.sh package-check  + checking it: lintian, man-db, systemd
#                                          (systemd-analyze)
#   scripts/install-deps.sh test           + the test suite: GoogleTest, tmux and less,
#                                          GNU time (a program's own peak memory),
#                                          python3-jsonschema (the statistics'
#                                          JSON against its schema), python3-html5lib
#                                          (the web pages' syntax), ansilove,
#                                          Chromium, DejaVu fonts and libpng for the
#                                          tests that look at the viewer's pictures,
#                                          and Java (default-jre-headless) and npm
#                                          with the Nu Html Checker (npm's vnu-jar,
#                                          VNU_VERSION below) for the test that the
#                                          web pages are valid; the checker goes to
#                                          VESPHOLO_VNU_DIR (default
#                                          /var/cache/vespholo-vnu), its vnu.jar in
#                                          node_modules/vnu-jar/build/dist/
#   scripts/install-deps.sh lint           + clang-format and clang-tidy, for the layout
#                                          check and clang-tidy's (check-tidy.sh)
#   scripts/install-deps.sh clang          + clang and its run-time, for the clang build
#                                          and the fuzzers
#   scripts/install-deps.sh coverage       + gcovr, for the coverage report (coverage.sh)
#   scripts/install-deps.sh bench          + Google Benchmark, GNU time, tmux
#   scripts/install-deps.sh container      + debootstrap and systemd-nspawn, for the test of
#                                          the package in a booted Debian (test-systemd.sh)
#   scripts/install-deps.sh cross          + the builds for arm64 and armhf: Debian's cross
#                                          compilers, qemu-user-static to run what they
#                                          build, and the two architectures' libraries
#                                          (ncursesw, GoogleTest, libpng, the C++
#                                          run-time) from Debian's multiarch packages,
#                                          the architectures added to dpkg first
#   scripts/install-deps.sh --missing STEP...  prints the Debian packages those steps
#                                          would install, one line, and installs nothing
# While another apt or dpkg holds the package manager's lock (an unattended
# upgrade, say), it waits for it, up to APT_LOCK_WAIT seconds (default 600).
set -euo pipefail

list_only=0
if [ "${1:-}" = --missing ]; then
  list_only=1
  shift
fi

usage="usage: $0 [--missing] [build|package|package-check|test|lint|clang|coverage|bench|container|cross]..."
want=(g++ cmake ninja-build pkg-config libncurses-dev libxxhash-dev)
want_vnu=0
cross_architectures=()
for step in "${@:-build}"; do
  case "$step" in
    build) ;;
    package) want+=(dpkg-dev file) ;;
    package-check) want+=(dpkg-dev file lintian man-db systemd) ;;
    test) want+=(libgtest-dev libgmock-dev tmux less time python3-jsonschema python3-html5lib ansilove
                 chromium fonts-dejavu-core libpng-dev default-jre-headless)
          # npm as Debian has it, unless a Node.js of another make brought its own.
          command -v npm >/dev/null || want+=(npm)
          want_vnu=1 ;;
    lint) want+=(clang-format clang-tidy) ;;
    clang) want+=(clang libclang-rt-14-dev) ;;
    coverage) want+=(gcovr) ;;
    bench) want+=(libgtest-dev libgmock-dev libbenchmark-dev time tmux) ;;
    container) want+=(dpkg-dev file debootstrap systemd-container) ;;
    cross)
      cross_architectures=(arm64 armhf)
      want+=(crossbuild-essential-arm64 crossbuild-essential-armhf qemu-user-static)
      for arch in "${cross_architectures[@]}"; do
        want+=("libncurses-dev:$arch" "libgtest-dev:$arch" "libgmock-dev:$arch"
               "libpng-dev:$arch" "libstdc++6:$arch")
      done ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done

# The Nu Html Checker, for the tests: one version, in a directory of its
# own (never the source tree).
VNU_VERSION=26.9.27
vnu_dir=${VESPHOLO_VNU_DIR:-/var/cache/vespholo-vnu}
install_vnu() {
  [ "$want_vnu" -eq 1 ] || return 0
  [ -f "$vnu_dir/.vnu-$VNU_VERSION" ] && return 0
  command -v npm >/dev/null || { echo "no npm: the Nu Html Checker is not installed" >&2; return 0; }
  echo "installing: vnu-jar $VNU_VERSION (npm) in $vnu_dir"
  if "${sudo[@]}" mkdir -p "$vnu_dir" &&
      "${sudo[@]}" npm install --prefix "$vnu_dir" --no-audit --no-fund --loglevel=error \
        --fetch-retries=1 --fetch-timeout=20000 "vnu-jar@$VNU_VERSION" >/dev/null; then
    "${sudo[@]}" touch "$vnu_dir/.vnu-$VNU_VERSION"
  else
    echo "the Nu Html Checker could not be installed (is npm's registry out of reach?):" \
      "its test of the pages says it skipped; html5lib still checks their syntax" >&2
  fi
}

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi

missing=()
declare -A asked=()
for pkg in "${want[@]}"; do
  [ -z "${asked[$pkg]:-}" ] || continue
  asked[$pkg]=1
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ "$list_only" -eq 1 ]; then
  echo "${missing[*]}"
  exit 0
fi
if [ ${#missing[@]} -eq 0 ]; then
  install_vnu
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
fi
lock_wait=${APT_LOCK_WAIT:-600}
echo "installing: ${missing[*]}"
# Another architecture's packages come once dpkg knows the architecture;
# the update below then fetches its package lists.
for arch in "${cross_architectures[@]}"; do
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    "${sudo[@]}" dpkg --add-architecture "$arch"
  fi
done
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
install_vnu
