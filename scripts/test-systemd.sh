#!/usr/bin/env bash
# Tests the Debian package as a sysop meets it on a fresh Debian 12 whose
# PID 1 is systemd: a minimal root made by debootstrap, booted with
# systemd-nspawn, and in it
#   - apt-get install of the package (which brings its dependencies);
#   - the service on its own fails at once, saying to run --install-units;
#   - a board of the user sysop in /srv/bbs, node logs in wc/ named by a
#     pattern, the bulletin in disp/;
#   - vespholo --install-units with a web page in /var/www/bbs and the
#     statistics: a call appended to node 2's log, then to node 1's, is in
#     the bulletin, the page and the statistics beside the bulletin within
#     5 s; the bulletin and the statistics are sysop's; no unit failed; the
#     units pass systemd-analyze verify; the runs keep sysop's state of
#     each node log in /var/lib/vespholo/srv-bbs; a new node log is taken in;
#   - Debian's nginx serving the page's directory with the site the package
#     ships (lighttpd's checked by lighttpd): both pages fetched over
#     127.0.0.1 with curl, a new call on both within 5 s, nothing else of
#     the board served;
#   - every unit as shipped passes systemd-analyze verify on its own;
#   - the attacks of scripts/systemd-attacks.sh, made as the sysop: each
#     refused with nothing changed outside the board (the race run 40
#     times);
#   - a FIFO, a link to /dev/zero or a file of 200 MB as a board's
#     configuration is refused at once by --install-units, which writes
#     nothing, and by the service;
#   - vespholo --remove-units leaves no unit enabled, no drop-in and no
#     state in /var/lib/vespholo, and the board's files; apt-get purge, with
#     the units installed again, leaves
#     nothing of the package and no unit failing.
# It prints how long each step took: the root, the boot, the install, from
# --install-units to the first bulletin, and from each append to the
# bulletin, the page and the statistics, and to both pages as nginx serves them.
#
#   scripts/test-systemd.sh
#
# Status 0 passed, 77 skipped (this machine cannot boot a container: no
# systemd-nspawn, no network to Debian's archive for debootstrap or apt,
# a kernel that will not run it; the reason is printed), anything else
# failed. It needs root (through sudo when you are not) and holds
# /tmp/vespholo-system.lock while it runs. The root is kept in
# /var/cache/vespholo-test (VESPHOLO_TEST_CACHE), keyed by what it holds,
# and booted with a throw-away layer over it, so later runs skip
# debootstrap. VESPHOLO_WERROR=ON makes a compiler warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."

skip() {
  echo "test-systemd: SKIPPED: $*"
  exit 77
}
fail() {
  echo "test-systemd: FAILED: $*" >&2
  exit 1
}
now_ms() {
  echo $(($(date +%s%N) / 1000000))
}

if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || skip "needs root, and there is no sudo"
  exec sudo --preserve-env=VESPHOLO_WERROR,VESPHOLO_TEST_CACHE "$0" "$@"
fi
# One test at a time may use the machine's systemd and dpkg: the lock is
# taken here, unless a descriptor of it came from whoever started this (as
# "flock /tmp/vespholo-system.lock scripts/test.sh --all" hands it down),
# which holds it already.
lock=/tmp/vespholo-system.lock
holds_lock() {
  local fd
  for fd in /proc/$$/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "$lock" ] && return 0
  done
  return 1
}
holds_lock || exec flock "$lock" "$0" "$@"
started=$(now_ms)

scripts/install-deps.sh container || skip "debootstrap and systemd-nspawn could not be installed"
command -v systemd-nspawn >/dev/null || skip "no systemd-nspawn"
command -v debootstrap >/dev/null || skip "no debootstrap"

echo "== the package"
deb=$(scripts/build-package.sh) || fail "the package could not be built"
deb_name=$(basename "$deb")
echo "$deb_name"

# The root: Debian 12, as small as debootstrap makes it, with what booting
# systemd takes. The dependencies of the package are left for apt-get to
# bring, as on a sysop's fresh system.
suite=bookworm
include=systemd,systemd-sysv
cache=${VESPHOLO_TEST_CACHE:-/var/cache/vespholo-test}
recipe="$suite minbase $include $(dpkg --print-architecture) masked-apt-timers"
key=$(printf '%s' "$recipe" | sha256sum | cut -c1-16)
root=$cache/root-$key
echo "== the root: $recipe"
if [ -f "$root/.complete" ]; then
  echo "from the cache: $root"
else
  mkdir -p "$cache/debs"
  rm -rf "$root.new"
  t0=$(now_ms)
  if ! debootstrap --variant=minbase --include="$include" --cache-dir="$cache/debs" \
      "$suite" "$root.new" >"$cache/debootstrap.log" 2>&1; then
    tail -5 "$cache/debootstrap.log"
    rm -rf "$root.new"
    skip "debootstrap could not make a Debian $suite root (no network to Debian's archive?)"
  fi
  # The daily apt runs would take dpkg's lock from the test.
  for timer in apt-daily.timer apt-daily-upgrade.timer; do
    ln -sf /dev/null "$root.new/etc/systemd/system/$timer"
  done
  touch "$root.new/.complete"
  # Roots of other recipes are no longer used.
  find "$cache" -maxdepth 1 -name 'root-*' ! -name "root-$key" ! -name "root-$key.new" \
    -exec rm -rf {} +
  mv "$root.new" "$root"
  echo "built in $((($(now_ms) - t0)))" ms "($(du -sh "$root" | cut -f1)), cached in $root"
fi

echo "== booting it"
machine=vespholo-test-$$
boot_log=$(mktemp)
nspawn_pid=
leader=
cleanup() {
  if [ -n "$nspawn_pid" ] && kill -0 "$nspawn_pid" 2>/dev/null; then
    kill -TERM "$nspawn_pid" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$nspawn_pid" 2>/dev/null || break
      sleep 0.2
    done
    kill -KILL "$nspawn_pid" 2>/dev/null || true
  fi
  rm -f "$boot_log" "${apt_log:-}"
}
trap cleanup EXIT
t0=$(now_ms)
# --volatile=overlay: every change goes to a layer in memory, so the root
# in the cache stays as debootstrap left it.
setsid systemd-nspawn --quiet --boot --register=no --keep-unit --volatile=overlay \
  --directory="$root" --machine="$machine" --bind-ro="$(dirname "$deb")":/mnt/package \
  </dev/null >"$boot_log" 2>&1 &
nspawn_pid=$!
for _ in $(seq 300); do
  kill -0 "$nspawn_pid" 2>/dev/null || break
  for child in $(pgrep -P "$nspawn_pid" || true); do
    if [ "$(cat "/proc/$child/comm" 2>/dev/null)" = systemd ]; then
      leader=$child
    fi
  done
  [ -n "$leader" ] && break
  sleep 0.1
done
if [ -z "$leader" ]; then
  tail -5 "$boot_log"
  skip "systemd-nspawn could not boot the root on this machine"
fi
inside() {
  nsenter --target "$leader" --all -- env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    "$@"
}
state=
for _ in $(seq 300); do
  state=$(inside systemctl is-system-running --wait 2>/dev/null) && break
  [ "$state" = degraded ] && break
  sleep 0.2
done
case "$state" in
  running) ;;
  degraded) fail "the container booted degraded: $(inside systemctl --failed --no-legend --plain)" ;;
  *) tail -5 "$boot_log"; fail "the container's systemd did not come up (state \"$state\")" ;;
esac
echo "booted in $(($(now_ms) - t0)) ms: $(inside systemctl --version | head -1)"

echo "== apt-get install ./$deb_name"
t0=$(now_ms)
inside apt-get update -qq || skip "apt-get cannot reach Debian's archive from the container"
apt_log=$(mktemp)
if ! inside env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "/mnt/package/$deb_name" \
    >"$apt_log" 2>&1; then
  cat "$apt_log"
  fail "apt-get install of the package"
fi
echo "installed in $(($(now_ms) - t0)) ms, with $(inside dpkg-query -W -f='${Depends}' vespholo)"
inside vespholo --version

# A board of the user sysop: its node logs in wc/, lower-case, named by a
# pattern; the bulletin in disp/.
today=$(inside date +%m/%d/%y)
yesterday=$(inside date -d yesterday +%m/%d/%y)
sep=----------------------------------------
# A call record of the given date: log-on time, name, log-off time.
record() {
  printf '%s\r\n' "$sep" "$2 $3 [20] x SPRINGFIELD, IL at 14400 bps on $1" \
    "$2 1 message left in GENERAL" \
    "$4 Signed off NORMALLY. Time Logged: 16 with 44 left" "$sep" "$4 READY FOR CALLS"
}
board_file() {  # PATH: standard input becomes the file, the user sysop's
  inside sh -c 'cat > "$1" && chown sysop:sysop "$1"' sh "$1"
}
append_call() {  # LOG NAME
  record "$today" 10:15 "$2" 10:31 | inside sh -c 'cat >> "$1"' sh "$1"
}
inside useradd --create-home sysop
inside install -d -o sysop -g sysop /srv/bbs /srv/bbs/wc /srv/bbs/disp
printf '%s\r\n' ----RESERVED--- /srv/bbs/disp/hello1.bbs '/srv/bbs/wc/activity.00?' \
  "Gullmere" | board_file /srv/bbs/vespholo.cfg
printf 'SYSOP\r\n' | board_file /srv/bbs/noshow.lst
{ record "$yesterday" 22:10 "OLD CALLER" 22:30; record "$today" 08:15 "MARY JONES" 08:31; } |
  board_file /srv/bbs/wc/activity.001
record "$today" 09:02 "DAVE MILLER" 09:09 | board_file /srv/bbs/wc/activity.002

shows() {  # FILE TEXT: the file holds the text
  inside grep -qF "$2" "$1" 2>/dev/null
}
# Waits up to 5 s for the file to hold the text and prints how long after
# START (ms since the epoch) the file that holds it was last written.
within_5s() {  # FILE TEXT START
  local deadline=$(($(now_ms) + 5000))
  until shows "$1" "$2"; do
    [ "$(now_ms)" -lt "$deadline" ] || fail "$1 does not show \"$2\" 5 s later"
    sleep 0.01
  done
  echo $(($(inside date -r "$1" +%s%N) / 1000000 - $3))
}

# Debian's nginx serving the pages with the example site the package ships,
# on 127.0.0.1 at a port that is free on this machine (the container has
# its network), the site's other lines as they stand: both pages fetched
# with curl, a new call on both within 5 s, nothing of the board's
# directory and no hidden file served. lighttpd's example must pass
# lighttpd's own check.
serve_with_nginx() {
  local port=18080 examples=/usr/share/doc/vespholo/examples t0 deadline name status said
  while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do
    port=$((port + 1))
  done
  # Nothing starts on installing: nginx's default site would take port 80.
  inside sh -c 'printf "#!/bin/sh\nexit 101\n" > /usr/sbin/policy-rc.d && chmod 755 /usr/sbin/policy-rc.d'
  t0=$(now_ms)
  if ! inside env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      nginx lighttpd curl >"$apt_log" 2>&1; then
    cat "$apt_log"
    fail "apt-get install nginx lighttpd curl"
  fi
  inside rm -f /usr/sbin/policy-rc.d /etc/nginx/sites-enabled/default
  echo "nginx, lighttpd and curl installed in $(($(now_ms) - t0)) ms"
  inside sh -c 'sed -e "s/^\( *\)listen 80;/\1listen 127.0.0.1:$1;/" -e "/listen \[::\]:80;/d" \
    "$2/nginx-site.conf" > /etc/nginx/sites-enabled/bbs' sh "$port" "$examples"
  inside nginx -t -q || fail "nginx refuses the example site: $(inside nginx -t 2>&1)"
  inside systemctl restart nginx || fail "nginx does not start with the example site"
  inside cp "$examples/lighttpd-site.conf" /etc/lighttpd/conf-enabled/90-bbs.conf
  said=$(inside lighttpd -tt -f /etc/lighttpd/lighttpd.conf 2>&1) && [ -z "$said" ] ||
    fail "lighttpd refuses the example site, or warns: $said"

  local url=http://127.0.0.1:$port
  fetch() { inside curl -fsS -H 'Host: bbs.example.org' "$url$1"; }
  code() { inside curl -s -o /dev/null --path-as-is -w '%{http_code}' -H 'Host: bbs.example.org' "$url$1"; }
  fetch / | grep -qF 'href="stats.html"' || fail "$url/ is not the page, or does not link stats.html"
  fetch /stats.html | grep -qF 'href="callers.html"' ||
    fail "$url/stats.html is not the statistics' page, or does not link callers.html"
  for path in /../../srv/bbs/vespholo.cfg /%2e%2e/%2e%2e/srv/bbs/vespholo.cfg /.callers.html. \
      /disp/hello1.bbs /nothing.html; do
    status=$(code "$path")
    [ "$status" = 404 ] || [ "$status" = 400 ] || fail "$url$path is served (HTTP $status)"
  done

  name="CALLER ON THE WEB"  # as long as a bulletin row shows
  t0=$(now_ms)
  append_call /srv/bbs/wc/activity.001 "$name"
  deadline=$((t0 + 5000))
  local seen_page= seen_stats=
  until [ -n "$seen_page" ] && [ -n "$seen_stats" ]; do
    if [ "$(now_ms)" -ge "$deadline" ]; then
      [ -n "$seen_page" ] || fail "5 s after the call, nginx serves a page without it"
      fail "5 s after the call, nginx serves a statistics page without it"
    fi
    [ -n "$seen_page" ] || { fetch /callers.html | grep -qF "$name" && seen_page=$(($(now_ms) - t0)); }
    [ -n "$seen_stats" ] || { fetch /stats.html | grep -qF "$name" && seen_stats=$(($(now_ms) - t0)); }
    sleep 0.01
  done
  echo "a call to the page served by nginx: $seen_page ms, to the statistics' page: $seen_stats ms" \
    "($(fetch /callers.html | wc -c) and $(fetch /stats.html | wc -c) bytes)"
}

echo "== each unit as shipped loads on its own"
# Without the drop-ins --install-units writes, and before any is written.
for unit in vespholo@srv-bbs.service vespholo@srv-bbs.path vespholo@srv-bbs.timer \
    vespholo-publish@srv-bbs.service vespholo-publish@srv-bbs.path; do
  inside systemd-analyze verify --man=no "$unit" || fail "systemd-analyze verify $unit as shipped"
done
echo "the five units verify"

echo "== the service without --install-units"
t0=$(now_ms)
if inside systemctl start vespholo@srv-bbs.service 2>/dev/null; then
  fail "vespholo@srv-bbs.service ran without the drop-ins"
fi
result=$(inside systemctl show -P Result vespholo@srv-bbs.service)
[ "$result" = exit-code ] || fail "the service without its drop-ins failed with \"$result\""
said=$(inside journalctl -u vespholo@srv-bbs.service -o cat --no-pager)
grep -qF "run vespholo --install-units" <<<"$said" ||
  fail "the journal does not say to run vespholo --install-units: $said"
! inside test -e /srv/bbs/disp/hello1.bbs || fail "a bulletin was written without the drop-ins"
echo "failed in $(($(now_ms) - t0)) ms with: $(grep -F -- --install-units <<<"$said")"
inside systemctl reset-failed vespholo@srv-bbs.service

stats_files=(/srv/bbs/disp/daily.bbs /srv/bbs/disp/hours.bbs /srv/bbs/disp/topcalls.bbs
             /srv/bbs/disp/calls.json)
echo "== vespholo --install-units /srv/bbs/vespholo.cfg --html /var/www/bbs/callers.html --stats"
t0=$(now_ms)
inside vespholo --install-units /srv/bbs/vespholo.cfg --html /var/www/bbs/callers.html --stats ||
  fail "vespholo --install-units"
t1=$(now_ms)
for name in "MARY JONES" "DAVE MILLER"; do
  shows /srv/bbs/disp/hello1.bbs "$name" || fail "the first bulletin lacks $name"
  shows /var/www/bbs/callers.html "$name" || fail "the first page lacks $name"
  shows /var/www/bbs/stats.html "$name" || fail "the first statistics' page lacks $name"
  shows /srv/bbs/disp/topcalls.bbs "$name" || fail "the first top callers list lacks $name"
  shows /srv/bbs/disp/calls.json "\"name\":\"$name\"" || fail "the first calls.json lacks $name"
done
shows /srv/bbs/disp/daily.bbs "Calls of the last 7 days" || fail "the first daily.bbs"
shows /srv/bbs/disp/hours.bbs "Calls by the hour of log-on" || fail "the first hours.bbs"
! shows /srv/bbs/disp/calls.json SYSOP || fail "calls.json shows SYSOP, whom noshow.lst hides"
! shows /srv/bbs/disp/hello1.bbs SYSOP || fail "the bulletin shows SYSOP, whom noshow.lst hides"
echo "install to first bulletin: $(($(inside date -r /srv/bbs/disp/hello1.bbs +%s%N) / 1000000 - t0)) ms" \
  "(--install-units took $((t1 - t0)) ms, the page too)"

# As the running systemd has it: each node log, and their directory for new ones.
watched=$(inside systemctl show -P Paths vespholo@srv-bbs.path)
for path in /srv/bbs/wc/activity.001 /srv/bbs/wc/activity.002 /srv/bbs/wc; do
  grep -qF "$path (PathChanged)" <<<"$watched" ||
    fail "vespholo@srv-bbs.path does not watch $path: $watched"
done
watched=$(inside systemctl show -P Paths vespholo-publish@srv-bbs.path)
[ "$watched" = "/srv/bbs/disp/hello1.bbs (PathChanged)" ] ||
  fail "vespholo-publish@srv-bbs.path watches \"$watched\", not the bulletin"

echo "== calls appended to the node logs"
for node in 2 1; do
  name="CALLER OF NODE $node"
  t0=$(now_ms)
  append_call "/srv/bbs/wc/activity.00$node" "$name"
  bulletin_ms=$(within_5s /srv/bbs/disp/hello1.bbs "$name" "$t0")
  page_ms=$(within_5s /var/www/bbs/callers.html "$name" "$t0")
  stats_ms=$(within_5s /srv/bbs/disp/calls.json "\"name\":\"$name\"" "$t0")
  within_5s /srv/bbs/disp/topcalls.bbs "$name" "$t0" >/dev/null
  echo "node $node: append to bulletin $bulletin_ms ms, to page $page_ms ms," \
    "to statistics $stats_ms ms"
done
# Each run remembers where today began in each node log, in the services'
# StateDirectory=, as the board's user: the run after a call starts there.
for node in 1 2; do
  inside sh -c "grep -q '^day 0 ' /var/lib/vespholo/srv-bbs/activity.00$node-*.state" ||
    fail "no state in /var/lib/vespholo/srv-bbs remembers where today began in activity.00$node"
done
echo "== the pages served by nginx"
serve_with_nginx

for file in /srv/bbs/disp/hello1.bbs /var/www/bbs/callers.html /var/www/bbs/stats.html \
    "${stats_files[@]}" $(inside sh -c 'echo /var/lib/vespholo/srv-bbs/*.state'); do
  owner=$(inside stat -c %U:%G "$file")
  [ "$owner" = sysop:sysop ] || fail "$file belongs to $owner, not sysop:sysop"
done
for unit in vespholo@srv-bbs.path vespholo@srv-bbs.timer vespholo-publish@srv-bbs.path; do
  [ "$(inside systemctl is-active "$unit")" = active ] || fail "$unit is not active"
  [ "$(inside systemctl is-enabled "$unit")" = enabled ] || fail "$unit is not enabled"
done
failed=$(inside systemctl --failed --no-legend --plain)
[ -z "$failed" ] || fail "failed units: $failed"
# The root has no man pages to check Documentation= against.
inside systemd-analyze verify --man=no vespholo@srv-bbs.service vespholo@srv-bbs.path \
  vespholo@srv-bbs.timer vespholo-publish@srv-bbs.service vespholo-publish@srv-bbs.path ||
  fail "systemd-analyze verify of the installed units"
echo "the bulletin, the page and the statistics are sysop's; no unit failed; the units verify"

echo "== a new node log"
t0=$(now_ms)
record "$today" 11:00 "CALLER OF NODE 3" 11:20 | board_file /srv/bbs/wc/activity.003
bulletin_ms=$(within_5s /srv/bbs/disp/hello1.bbs "CALLER OF NODE 3" "$t0")
echo "activity.003 to bulletin: $bulletin_ms ms"
inside vespholo --install-units /srv/bbs/vespholo.cfg --html /var/www/bbs/callers.html --stats |
  grep -F vespholo@srv-bbs.path.d || true
inside grep -qx 'PathChanged=/srv/bbs/wc/activity.003' \
  /etc/systemd/system/vespholo@srv-bbs.path.d/board.conf ||
  fail "--install-units run again does not watch activity.003"

echo "== configurations that are no small regular file, made as the sysop"
# A FIFO, a link to /dev/zero and a file of 200 MB as a board's
# configuration: --install-units, which runs as root, refuses each at once
# and writes nothing in /etc/systemd; the service whose configuration the
# sysop swapped for a FIFO fails at once, never waiting on it.
units_state() {
  inside sh -c 'find /etc/systemd/system -printf "%p %U:%G %m\n" | sort
    find /etc/systemd/system -type f -exec sha256sum {} + | sort'
}
units_before=$(units_state)
inside install -d -o sysop -g sysop /srv/unbounded /srv/unbounded/disp
for case in "fifo|it is a FIFO, not a regular file" \
    "zero|it is a character device, not a regular file" \
    "big|is 200 MB; a configuration file is at most 64 KB"; do
  kind=${case%%|*} want=${case#*|}
  inside rm -f /srv/unbounded/vespholo.cfg
  case $kind in
    fifo) inside runuser -u sysop -- mkfifo /srv/unbounded/vespholo.cfg ;;
    zero) inside runuser -u sysop -- ln -s /dev/zero /srv/unbounded/vespholo.cfg ;;
    big) inside runuser -u sysop -- truncate -s 200M /srv/unbounded/vespholo.cfg ;;
  esac
  t0=$(now_ms)
  if said=$(inside timeout 20 vespholo --install-units /srv/unbounded/vespholo.cfg 2>&1); then
    fail "--install-units took a configuration that is $kind: $said"
  fi
  grep -qF -- "$want" <<<"$said" || fail "--install-units on $kind said \"$said\", not \"$want\""
  echo "--install-units on $kind: refused in $(($(now_ms) - t0)) ms: $said"
done
[ "$units_before" = "$(units_state)" ] || fail "a refused --install-units changed /etc/systemd/system"
inside rm -rf /srv/unbounded
inside runuser -u sysop -- mv /srv/bbs/vespholo.cfg /srv/bbs/vespholo.cfg.kept
inside runuser -u sysop -- mkfifo /srv/bbs/vespholo.cfg
t0=$(now_ms)
if inside timeout 20 systemctl start vespholo@srv-bbs.service 2>/dev/null; then
  fail "vespholo@srv-bbs.service ran on a FIFO as its configuration"
fi
[ $(($(now_ms) - t0)) -lt 10000 ] || fail "vespholo@srv-bbs.service waited on a FIFO"
said=$(inside journalctl -u vespholo@srv-bbs.service -o cat --no-pager)
grep -qF "it is a FIFO, not a regular file" <<<"$said" ||
  fail "the journal does not say the configuration is a FIFO: $(tail -3 <<<"$said")"
echo "the service on a FIFO as its configuration: failed in $(($(now_ms) - t0)) ms"
inside rm /srv/bbs/vespholo.cfg
inside runuser -u sysop -- mv /srv/bbs/vespholo.cfg.kept /srv/bbs/vespholo.cfg
inside systemctl reset-failed vespholo@srv-bbs.service

echo "== the attacks of a board's owner, made as the sysop"
# shellcheck source=scripts/systemd-attacks.sh
. scripts/systemd-attacks.sh
run_attacks

echo "== vespholo --remove-units /srv/bbs/vespholo.cfg"
inside vespholo --remove-units /srv/bbs/vespholo.cfg || fail "vespholo --remove-units"
for unit in vespholo@srv-bbs.path vespholo@srv-bbs.timer vespholo-publish@srv-bbs.path; do
  state=$(inside systemctl is-enabled "$unit" 2>/dev/null || true)
  [ "$state" = disabled ] || fail "$unit is $state after --remove-units"
done
drop_ins=$(inside find /etc/systemd -name '*vespholo*')
[ -z "$drop_ins" ] || fail "left in /etc/systemd: $drop_ins"
! inside test -e /var/lib/vespholo/srv-bbs || fail "--remove-units left /var/lib/vespholo/srv-bbs"
for file in /srv/bbs/vespholo.cfg /srv/bbs/noshow.lst /srv/bbs/wc/activity.001 \
    /srv/bbs/disp/hello1.bbs /var/www/bbs/callers.html /var/www/bbs/stats.html \
    "${stats_files[@]}"; do
  inside test -f "$file" || fail "--remove-units took $file"
done
failed=$(inside systemctl --failed --no-legend --plain)
[ -z "$failed" ] || fail "failed units: $failed"

echo "== apt-get purge vespholo, the units installed again"
# A sysop who purges the package without --remove-units: nothing of it
# may be left either, nor a unit left failing.
inside vespholo --install-units /srv/bbs/vespholo.cfg --html /var/www/bbs/callers.html --stats \
  >/dev/null || fail "vespholo --install-units after --remove-units"
files=$(inside dpkg-query -L vespholo)
inside env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq vespholo >/dev/null ||
  fail "apt-get purge"
status=$(inside dpkg-query -W -f='${db:Status-Status}' vespholo 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "dpkg has vespholo as $status"
left=$(while read -r file; do
  inside test -d "$file" || ! inside test -e "$file" || echo "$file"
done <<<"$files")
[ -z "$left" ] || fail "left after apt-get purge: $left"
left=$(inside find / -xdev -name '*vespholo*' ! -path '/srv/*' ! -path '/proc/*')
[ -z "$left" ] || fail "left after apt-get purge: $left"
failed=$(inside systemctl --failed --no-legend --plain)
[ -z "$failed" ] || fail "failed units after apt-get purge: $failed"

echo "test-systemd: passed in $((($(now_ms) - started) / 1000)) s"
