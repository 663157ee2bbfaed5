#!/usr/bin/env bash
# The log benchmark: times a bulletin run without a terminal on generated
# activity logs of 10 MB, 100 MB and 1 GB (page cache warm) against wc -l and
# grep -c -F 'READY FOR CALLS' on the same file, reports medians, ratios and
# peak resident memory, checks the bulletin against a one-line-at-a-time
# reading, and times a day-sized (1 MB) run from start to end. It prints
# figures and says which target is met; it never fails on speed.
#
#   bench/run-bench.sh            build (Release) in build-bench and run
#   RUNS=9 SIZES="10M 100M" bench/run-bench.sh
#   VESPHOLO_BENCH_BUILD=dir      use an existing build directory instead
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${RUNS:-5}
sizes=${SIZES:-10M 100M 1G}

build=${VESPHOLO_BENCH_BUILD:-}
if [ -z "$build" ]; then
  scripts/install-deps.sh bench
  build=$root/build-bench
  cmake --preset bench >/dev/null
  cmake --build --preset bench -j "$(nproc)" >/dev/null
fi
vespholo=$build/src/vespholo/vespholo
makelog=$build/tools/vespholo-makelog
refbulletin=$build/bench/vespholo-refbulletin
today=$(date +%m/%d/%y)
data=$build/bench-data
mkdir -p "$data"

# Median wall time in seconds of a command, run $runs times. Output goes to
# a file: GNU grep stops at the first hit when it writes to /dev/null.
median() {
  local times=() start end
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$@" </dev/null >"$data/output" 2>&1 || true
    end=$(date +%s%N)
    times+=("$(( end - start ))")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]/1e9}'
}

# A board directory for a log: configuration, hide list, bulletin.
board() {
  local log=$1 dir=$2
  mkdir -p "$dir"
  printf -- '----RESERVED---\r\n%s\r\n%s\r\nBenchmark BBS\r\n' "$dir/BULLETIN.BBS" "$log" >"$dir/vespholo.cfg"
  printf 'SYSOP\r\n' >"$dir/noshow.lst"
}

log_for() {
  local size=$1 log=$data/activity-$1-${today//\//}.log
  [ -s "$log" ] || "$makelog" --size "$size" --today "$today" --seed 1 >"$log"
  echo "$log"
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), \
$(free -h | awk '/Mem:/ {print $2}') memory, kernel $(uname -r)"
echo "runs per figure: $runs (median), page cache warm, today $today"
echo
printf '%-6s %10s %10s %10s %8s %8s %9s %s\n' size vespholo 'wc -l' grep '/wc' '/grep' 'peak RSS' 'same bulletin'
verdicts=()
for size in $sizes; do
  log=$(log_for "$size")
  dir=$data/board-$size
  board "$log" "$dir"
  cat "$log" >/dev/null
  t_v=$(cd "$dir" && median "$vespholo" vespholo.cfg)
  t_w=$(median wc -l "$log")
  t_g=$(median grep -c -F 'READY FOR CALLS' "$log")
  rss=$(cd "$dir" && /usr/bin/time -f %M "$vespholo" vespholo.cfg 2>&1 >/dev/null </dev/null | tail -1)
  if "$refbulletin" "$log" "Benchmark BBS" "$today" "$dir/noshow.lst" >"$dir/reference.bbs" &&
     cmp -s "$dir/reference.bbs" "$dir/BULLETIN.BBS"; then same=yes; else same=NO; fi
  r_w=$(awk -v a="$t_v" -v b="$t_w" 'BEGIN {printf "%.2f", a/b}')
  r_g=$(awk -v a="$t_v" -v b="$t_g" 'BEGIN {printf "%.2f", a/b}')
  printf '%-6s %9ss %9ss %9ss %7sx %7sx %6s KB %s\n' "$size" "$t_v" "$t_w" "$t_g" "$r_w" "$r_g" "$rss" "$same"
  if [ "$rss" -lt 8192 ]; then
    verdicts+=("$size: peak RSS ${rss} KB < 8192 KB: pass")
  else
    verdicts+=("$size: peak RSS ${rss} KB < 8192 KB: MISS by $((rss - 8192)) KB")
  fi
  [ "$same" = yes ] || verdicts+=("$size: the bulletin DIFFERS from the one-line-at-a-time reading")
  if [ "$size" = 1G ]; then
    verdicts+=("$(awk -v r="$r_w" 'BEGIN {if (r <= 2) print "1G: run <= 2 x wc -l (" r "x): pass"; else printf "1G: run <= 2 x wc -l (%sx): MISS by %.0f%%\n", r, (r/2-1)*100}')")
    verdicts+=("$(awk -v r="$r_g" 'BEGIN {if (r < 1) print "1G: run < grep (" r "x): pass"; else printf "1G: run < grep (%sx): MISS by %.0f%%\n", r, (r-1)*100}')")
  fi
done

# A day's log, the run after every call: start to end.
log=$(log_for 1M)
dir=$data/board-1M
board "$log" "$dir"
cat "$log" >/dev/null
RUNS=$((runs * 2))
t_day=$(cd "$dir" && runs=$RUNS median "$vespholo" vespholo.cfg)
ms=$(awk -v t="$t_day" 'BEGIN {printf "%.1f", t*1000}')
echo
echo "1M day-sized run, start to end: ${ms} ms (median of $RUNS)"
verdicts+=("$(awk -v m="$ms" 'BEGIN {if (m < 10) print "1M: run < 10 ms (" m " ms): pass"; else printf "1M: run < 10 ms (%s ms): MISS by %.1f ms\n", m, m-10}')")
echo
printf '%s\n' "${verdicts[@]}"
echo; VESPHOLO_BENCH_BUILD="$build" RUNS="$runs" bench/screen-bench.sh
