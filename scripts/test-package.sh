#!/usr/bin/env bash
# Builds the Debian package (the package preset, in build-package), checks it
# with lintian (no errors allowed), installs it with dpkg -i, runs what it
# installed (the three programs, the man pages, a bulletin on a board made from
# the examples), verifies its systemd units with systemd-analyze, removes it
# with dpkg -r and checks that nothing of it is left behind.
#
#   scripts/test-package.sh [--arch arm64|armhf]
#
# --arch makes and checks the package for that architecture instead, as far
# as this machine can without installing it: lintian, its architecture and
# dependencies, and each program's --version run from the package under qemu
# (scripts/install-deps.sh cross installs what that takes).
#
# dpkg needs root: through sudo when you are not. The script stops at once on
# a machine where vespholo is installed already, and removes (and purges)
# what it installed whatever happens. VESPHOLO_WERROR=ON makes a warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "test-package: $*" >&2
  exit 1
}

arch=
case "${1:-}" in
  "") ;;
  --arch) arch=${2:-} ;;
  *) echo "usage: $0 [--arch arm64|armhf]" >&2; exit 2 ;;
esac
case "$arch" in
  "") scripts/install-deps.sh package package-check ;;
  arm64) qemu=qemu-aarch64-static; machine="ARM aarch64" ;;
  armhf) qemu=qemu-arm-static; machine="ARM, EABI5" ;;
  *) echo "test-package: --arch takes arm64 or armhf, not \"$arch\"" >&2; exit 2 ;;
esac
[ -z "$arch" ] || scripts/install-deps.sh package package-check cross

# The package of another architecture: checked as it stands, not installed.
test_cross_package() {
  local deb
  deb=$(scripts/build-package.sh "$arch") || fail "the $arch package could not be built"
  echo "== $(basename "$deb")"
  dpkg-deb -f "$deb" Package Version Architecture Depends Section
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture is not $arch"
  for library in libc6 libncursesw6 libstdc++6; do
    dpkg-deb -f "$deb" Depends | grep -q "\b$library\b" || fail "Depends lacks $library"
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT  # global: the trap runs after the function
  echo "== lintian"
  local lint_status=0
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || lint_status=$?
  grep -v '^running with root privileges' "$work/lintian.log" || true
  [ "$lint_status" -eq 0 ] || fail "lintian reports errors"
  dpkg-deb -x "$deb" "$work/root"
  local version
  version=$(dpkg-deb -f "$deb" Version)
  for program in vespholo vespholo-view vespholo-stats vespholo-makelog; do
    file -b "$work/root/usr/bin/$program" | grep -qF "$machine" ||
      fail "$program is not built for $arch: $(file -b "$work/root/usr/bin/$program")"
    [ "$("$qemu" -L / "$work/root/usr/bin/$program" --version)" = "$program ${version%-*}" ] ||
      fail "$program --version under $qemu"
  done
  echo "package test passed ($arch)"
}
if [ -n "$arch" ]; then
  test_cross_package
  exit 0
fi
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# Where the package's files would land: nothing of ours may be there before
# the test, nor after it.
our_dirs=(/usr/bin /usr/share/man /usr/share/vespholo /usr/share/doc/vespholo
          /usr/lib/systemd/system /lib/systemd/system)
ours_installed() {
  find "${our_dirs[@]}" -name 'vespholo*' 2>/dev/null || true
}
if [ "$(dpkg-query -W -f='${db:Status-Status}' vespholo 2>/dev/null || true)" = installed ] ||
   [ -n "$(ours_installed)" ]; then
  fail "vespholo is installed on this machine already; the test installs and removes its own"
fi

deb=$(scripts/build-package.sh) || fail "the package could not be built"
version=$(dpkg-deb -f "$deb" Version)
upstream=${version%-*}
echo "== $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Architecture Depends Section

board=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" -eq 1 ]; then
    "${sudo[@]}" dpkg --purge vespholo >/dev/null 2>&1 || true
  fi
  rm -rf "$board"
}
trap cleanup EXIT

echo "== lintian"
lint_status=0
lintian --fail-on error "$deb" >"$board/lintian.log" 2>&1 || lint_status=$?
grep -v '^running with root privileges' "$board/lintian.log" || true
[ "$lint_status" -eq 0 ] || fail "lintian reports errors"

echo "== dpkg -i"
installed=1
"${sudo[@]}" dpkg -i "$deb"

[ "$(/usr/bin/vespholo --version)" = "vespholo $upstream" ] || fail "vespholo --version"
[ "$(/usr/bin/vespholo-view --version)" = "vespholo-view $upstream" ] || fail "vespholo-view --version"
[ "$(/usr/bin/vespholo-stats --version)" = "vespholo-stats $upstream" ] ||
  fail "vespholo-stats --version"
[ "$(/usr/bin/vespholo-makelog --version)" = "vespholo-makelog $upstream" ] ||
  fail "vespholo-makelog --version"
[ -f /usr/share/doc/vespholo/vespholo-stats-calls.schema.json ] || fail "no JSON Schema of the calls"
zcat /usr/share/doc/vespholo/changelog.gz | grep -q "^## $upstream " ||
  fail "the changelog in /usr/share/doc/vespholo names no release $upstream"
for page in vespholo vespholo-view vespholo-stats vespholo-makelog; do
  [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] || fail "man -w $page: $(man -w "$page" 2>&1)"
done
zcat /usr/share/man/man1/vespholo.1.gz | grep -qF /usr/share/vespholo/help ||
  fail "the man page does not name /usr/share/vespholo/help"
for program in vespholo vespholo-view vespholo-stats vespholo-makelog; do
  bash -c "source /usr/share/bash-completion/completions/$program && complete -p $program" \
    >/dev/null || fail "no bash completion of $program"
done
for topic in OUTPUT BBSNAM PATH; do
  [ -f "/usr/share/vespholo/help/$topic.HLP" ] || fail "no help file $topic.HLP"
done

# A board set up from the examples, the paths moved to a scratch directory:
# a run from cron writes a bulletin of today's calls without the caller the
# example hide list names.
examples=/usr/share/doc/vespholo/examples
sed "s#/srv/bbs#$board#" "$examples/vespholo.cfg" > "$board/vespholo.cfg"
cp "$examples/noshow.lst" "$board/"
mkdir "$board/DISP"
sed -e "s#@TODAY@#$(date +%m/%d/%y)#g" -e "s#@YESTERDAY@#$(date -d yesterday +%m/%d/%y)#g" \
  demo/activity.tpl > "$board/ACTIVITY.001"
# A second node made by the installed generator, as the README's tryout does.
/usr/bin/vespholo-makelog --size 20K --today "$(date +%m/%d/%y)" > "$board/made.log" ||
  fail "vespholo-makelog could not write a log"
grep -q " on $(date +%m/%d/%y)"$'\r'"\$" "$board/made.log" || fail "the made log has no call of today"
# What the runs remember goes to the scratch directory, not this user's home.
export XDG_STATE_HOME=$board/state
unset STATE_DIRECTORY
status=0
(cd "$board" && /usr/bin/vespholo vespholo.cfg </dev/null >"$board/stdout" 2>"$board/stderr") ||
  status=$?
[ "$status" -eq 0 ] || fail "the run on the example board ended with $status: $(cat "$board/stderr")"
bulletin=$board/DISP/HELLO1.BBS
[ -f "$bulletin" ] || fail "no bulletin on the example board"
shown=$(/usr/bin/vespholo-view --text "$bulletin")
grep -qF "MARY JONES" <<<"$shown" || fail "the bulletin lacks today's caller MARY JONES"
grep -qF "My BBS" <<<"$shown" || fail "the bulletin lacks the example's BBS name"
! grep -qF "SYSOP" <<<"$shown" || fail "the bulletin shows SYSOP, whom the example hide list hides"
echo "the example board's bulletin: $(grep -c . <<<"$shown") rows"
ls "$board"/state/vespholo/ACTIVITY.001-*.state >/dev/null 2>&1 ||
  fail "the run kept no state of the log in \$XDG_STATE_HOME/vespholo"
# The week's statistics of the same board, one of them shown as a caller
# sees it.
(cd "$board" && /usr/bin/vespholo-stats --top DISP/TOPCALLS.BBS --json calls.json vespholo.cfg \
  </dev/null 2>"$board/stderr") || fail "vespholo-stats on the example board: $(cat "$board/stderr")"
shown=$(/usr/bin/vespholo-view --text "$board/DISP/TOPCALLS.BBS")
grep -qF "MARY JONES" <<<"$shown" || fail "the top callers list lacks MARY JONES"
grep -qF '"name":"MARY JONES"' "$board/calls.json" || fail "calls.json lacks MARY JONES"
echo "the example board's week: $(wc -l <"$board/calls.json") calls"

echo "== systemd-analyze verify"
unit_dir=$(dpkg -L vespholo | grep -m1 '/systemd/system$') || fail "no systemd units in the package"
units=()
# Each unit loads on its own, without the drop-ins --install-units writes.
for unit in vespholo@.service vespholo@.path vespholo@.timer vespholo-publish@.service \
    vespholo-publish@.path; do
  [ -f "$unit_dir/$unit" ] || fail "no $unit in $unit_dir"
  units+=("$unit_dir/$(systemd-escape --path --template="$unit" "$board")")
done
for unit in "${units[@]}"; do
  systemd-analyze verify "$unit" || fail "systemd-analyze verify $(basename "$unit")"
done
systemd-analyze security --offline=yes "${units[0]}" 2>/dev/null | tail -1 || true

echo "== dpkg -r"
"${sudo[@]}" dpkg -r vespholo
[ "$(dpkg-query -W -f='${db:Status-Status}' vespholo 2>/dev/null || true)" != installed ] ||
  fail "vespholo is still installed"
left=$(ours_installed)
[ -z "$left" ] || fail "left behind after dpkg -r: $left"
# dpkg keeps a removed package with maintainer scripts until it is purged.
"${sudo[@]}" dpkg --purge vespholo >/dev/null
echo "package test passed"
