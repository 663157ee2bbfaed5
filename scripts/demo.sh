#!/usr/bin/env bash
# Builds vespholo and runs it on a sample board whose activity log holds
# calls of today: the screens show on this terminal, and the bulletin is
# left in demo/run/HELLO1.BBS, then shown by vespholo-view as a caller sees
# it (and written as demo/run/callers.html, a web page of it); then the
# board's statistics of the last two days are printed by vespholo-stats and
# written as demo/run/stats.html, the web page the other links to.
#
# It says first which Debian packages it installs (those building takes,
# when they are missing: apt-get, through sudo when you are not root). What
# installing and building print goes to demo/run/demo.log, shown only when
# a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."

run=demo/run
mkdir -p "$run"
log=$run/demo.log
: > "$log"
# Runs a step with its output in the log; on a failure the log is shown.
quietly() {
  if ! "$@" >>"$log" 2>&1; then
    echo "demo: \"$*\" failed; what it printed:" >&2
    cat "$log" >&2
    exit 1
  fi
}

missing=$(scripts/install-deps.sh --missing build)
if [ -n "$missing" ]; then
  echo "The demo installs these Debian packages to build with, and what they need: $missing"
  how="apt-get"
  [ "$(id -u)" -eq 0 ] || how="sudo apt-get"
  echo "installing them with $how ..."
  export DEBIAN_FRONTEND=noninteractive
  quietly scripts/install-deps.sh build
fi
echo "building vespholo in build-demo ..."
quietly cmake --preset demo
quietly cmake --build --preset demo --target vespholo vespholo-view vespholo-stats -j "$(nproc)"

sed -e "s#@TODAY@#$(date +%m/%d/%y)#g" -e "s#@YESTERDAY@#$(date -d yesterday +%m/%d/%y)#g" \
  demo/activity.tpl > "$run/ACTIVITY.001"
printf -- '----RESERVED---\r\nHELLO1.BBS\r\nACTIVITY.001\r\nGullmere\r\n' > "$run/vespholo.cfg"
printf 'hidden guest\n' > "$run/noshow.lst"

status=0
(cd "$run" && ../../build-demo/src/vespholo/vespholo vespholo.cfg) || status=$?
echo "vespholo ended with status $status; the bulletin is $run/HELLO1.BBS"
if [ -f "$run/HELLO1.BBS" ]; then
  view=build-demo/src/view/vespholo-view
  "$view" --html -o "$run/callers.html" --caption "today's callers" --stats-page stats.html \
    "$run/HELLO1.BBS"
  echo "and as a web page: $run/callers.html (open it in a browser)"
  if [ -t 0 ] && [ -t 1 ]; then
    "$view" "$run/HELLO1.BBS"
  else
    "$view" --text "$run/HELLO1.BBS"
  fi
fi
echo
(cd "$run" && ../../build-demo/src/stats/vespholo-stats --days 2 vespholo.cfg &&
  ../../build-demo/src/stats/vespholo-stats --days 2 --html stats.html --callers-page callers.html \
    vespholo.cfg && echo "and as a web page: $run/stats.html") || status=$?
exit "$status"
