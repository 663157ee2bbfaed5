#!/usr/bin/env bash
# Builds vespholo and runs it on a sample board whose activity log holds
# calls of today: the screens show on this terminal, and the bulletin is
# left in demo/run/HELLO1.BBS, then shown by vespholo-view as a caller sees
# it (and written as demo/run/callers.html, a web page of it); then the
# board's statistics of the last two days are printed by vespholo-stats and
# written as demo/run/stats.html, the web page the other links to.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake --preset demo >/dev/null
cmake --build --preset demo --target vespholo vespholo-view vespholo-stats -j "$(nproc)"

run=demo/run
mkdir -p "$run"
sed -e "s#@TODAY@#$(date +%m/%d/%y)#g" -e "s#@YESTERDAY@#$(date -d yesterday +%m/%d/%y)#g" \
  demo/activity.tpl > "$run/ACTIVITY.001"
printf -- '----RESERVED---\r\nHELLO1.BBS\r\nACTIVITY.001\r\nGullmere\r\n' > "$run/vespholo.cfg"
printf 'hidden guest\n' > "$run/noshow.lst"

status=0
(cd "$run" && HELP="$PWD/../../data/help" ../../build-demo/src/vespholo/vespholo vespholo.cfg) || status=$?
echo "vespholo ended with status $status; the bulletin is $run/HELLO1.BBS"
if [ -f "$run/HELLO1.BBS" ]; then
  view=build-demo/src/view/vespholo-view
  "$view" --html -o "$run/callers.html" --caption "today's callers" --stats-page stats.html \
    "$run/HELLO1.BBS"
  echo "and as a web page: $run/callers.html"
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
