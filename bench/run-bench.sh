#!/usr/bin/env bash
# The log benchmark: times a bulletin run without a terminal on generated
# activity logs of 10 MB, 100 MB and 1 GB (page cache warm) against wc -l and
# grep -c -F 'READY FOR CALLS' on the same file, reports medians, ratios and
# peak resident memory, checks the bulletin against a one-line-at-a-time
# reading, and times a day-sized (1 MB) run from start to end. The
# statistics line runs vespholo-stats --days 7 with all four outputs on the
# largest log against the bulletin run on the same log (interleaved), with
# its peak memory, and on the day-sized log; the web page's line the same
# run with --html too against it. A multi-node
# line does the same for a board of 8 node logs of 64 MB each, read through
# a pattern, against wc -l and grep over the same 8 files, and checks its
# bulletin against the one-line-at-a-time reading of each log followed by
# the merge. A line of 100 MB, in one log and in 8 node logs at once,
# reports the peak memory it costs. A busy board of 8 node logs holding
# 480,000 calls of today reports the time and peak memory of the bulletin
# and the statistics, whose calls wait for their order in a temporary file.
# The resume lines: on a copy of the largest log, the day's first run (no
# state: the whole log read, the state written), the run after a call (a
# call appended before each, the state kept) and a run on a log holding
# only the days it needs (today for the bulletin, the week for
# vespholo-stats --days 7 with all four outputs), for both programs; the
# bulletin and the statistics of the resumed runs are checked against runs
# that read the whole log. The cold line drops the pages of one log of
# COLD_SIZE (default 5G; checked with fincore) before each run and times a
# full run against cat of the same cold file.
# It prints figures and says which target is met; it never fails on speed.
#
#   bench/run-bench.sh            build (Release) in build-bench and run
#   RUNS=9 SIZES="10M 100M" bench/run-bench.sh
#   NODES=4 NODE_SIZE=16M bench/run-bench.sh    another board (NODES=0: none)
#   LONG_LINE=0 bench/run-bench.sh                 without the 100 MB line
#   BUSY_CALLS=0 bench/run-bench.sh                without the busy board
#   COLD_SIZE=1G bench/run-bench.sh                a smaller cold log (COLD_SIZE=0: none)
#   VESPHOLO_BENCH_BUILD=dir      use an existing build directory instead
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${RUNS:-5}
sizes=${SIZES:-10M 100M 1G}
nodes=${NODES:-8}
node_size=${NODE_SIZE:-64M}

build=${VESPHOLO_BENCH_BUILD:-}
if [ -z "$build" ]; then
  scripts/install-deps.sh bench
  build=$root/build-bench
  cmake --preset bench >/dev/null
  cmake --build --preset bench -j "$(nproc)" >/dev/null
fi
vespholo=$build/src/vespholo/vespholo
stats=$build/src/stats/vespholo-stats
makelog=$build/tools/vespholo-makelog
refbulletin=$build/bench/vespholo-refbulletin
today=$(date +%m/%d/%y)
data=$build/bench-data
mkdir -p "$data"
# The full runs remember nothing: their state home is under a file, where
# no directory can be made. The resume lines give theirs.
touch "$data/not-a-directory"
export STATE_DIRECTORY=$data/not-a-directory/state

# The wall clock in microseconds, read by the shell itself: timing with
# $(date +%s%N) would count date's own start-up (a millisecond or two) into
# every figure, more than a day-sized run's margin.
now_us() { local -n into=$1; into=${EPOCHREALTIME//[!0-9]/}; }

# Median wall time in seconds of a command, run $runs times. Output goes to
# a file: GNU grep stops at the first hit when it writes to /dev/null.
median() {
  local times=() start end
  for _ in $(seq "$runs"); do
    now_us start
    "$@" </dev/null >"$data/output" 2>&1 || true
    now_us end
    times+=("$(( end - start ))")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]/1e6}'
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
  if [ "$rss" -lt 10240 ]; then
    verdicts+=("$size: peak RSS ${rss} KB < 10240 KB: pass")
  else
    verdicts+=("$size: peak RSS ${rss} KB < 10240 KB: MISS by $((rss - 10240)) KB")
  fi
  [ "$same" = yes ] || verdicts+=("$size: the bulletin DIFFERS from the one-line-at-a-time reading")
  if [ "$size" = 1G ]; then
    verdicts+=("$(awk -v r="$r_w" 'BEGIN {if (r <= 1.3) print "1G: run <= 1.3 x wc -l (" r "x): pass"; else printf "1G: run <= 1.3 x wc -l (%sx): MISS by %.0f%%\n", r, (r/1.3-1)*100}')")
    verdicts+=("$(awk -v r="$r_g" 'BEGIN {if (r <= 0.8) print "1G: run <= 0.8 x grep (" r "x): pass"; else printf "1G: run <= 0.8 x grep (%sx): MISS by %.0f%%\n", r, (r/0.8-1)*100}')")
  fi
done

# A multi-node board: one log per node, all read through one pattern.
if [ "$nodes" -gt 0 ]; then
  dir=$data/board-nodes-$nodes-$node_size-${today//\//}
  if [ ! -s "$dir/ACTIVITY.$(printf %03d "$nodes")" ]; then
    mkdir -p "$dir"
    "$makelog" --nodes "$nodes" "$dir" --size "$node_size" --today "$today" --seed 1
  fi
  board "$dir/ACTIVITY.[0-9][0-9][0-9]" "$dir"
  node_logs=("$dir"/ACTIVITY.[0-9][0-9][0-9])
  cat "${node_logs[@]}" >/dev/null
  t_v=$(cd "$dir" && median "$vespholo" vespholo.cfg)
  t_w=$(median wc -l "${node_logs[@]}")
  t_g=$(median grep -c -F 'READY FOR CALLS' "${node_logs[@]}")
  rss=$(cd "$dir" && /usr/bin/time -f %M "$vespholo" vespholo.cfg 2>&1 >/dev/null </dev/null | tail -1)
  if "$refbulletin" "${node_logs[0]}" "Benchmark BBS" "$today" "$dir/noshow.lst" "${node_logs[@]:1}" \
       >"$dir/reference.bbs" && cmp -s "$dir/reference.bbs" "$dir/BULLETIN.BBS"; then
    same=yes
  else
    same=NO
  fi
  rows=$(grep -c -a -F ' @3F@' "$dir/BULLETIN.BBS" || true)
  r_w=$(awk -v a="$t_v" -v b="$t_w" 'BEGIN {printf "%.2f", a/b}')
  r_g=$(awk -v a="$t_v" -v b="$t_g" 'BEGIN {printf "%.2f", a/b}')
  label="${nodes}x$node_size"
  printf '%-6s %9ss %9ss %9ss %7sx %7sx %6s KB %s\n' "$label" "$t_v" "$t_w" "$t_g" "$r_w" "$r_g" "$rss" "$same"
  echo "       ($nodes node logs read through one pattern, $(nproc) processors; $rows rows in the bulletin)"
  if [ "$rss" -lt 16384 ]; then
    verdicts+=("$label: peak RSS ${rss} KB < 16384 KB: pass")
  else
    verdicts+=("$label: peak RSS ${rss} KB < 16384 KB: MISS by $((rss - 16384)) KB")
  fi
  if [ "$same" = yes ]; then
    verdicts+=("$label: the bulletin is byte for byte that of reading each log one line at a time, then merging")
  else
    verdicts+=("$label: the bulletin DIFFERS from reading each log one line at a time, then merging")
  fi
  if [ "$(nproc)" -ge "$nodes" ]; then
    verdicts+=("$(awk -v r="$r_w" -v l="$label" 'BEGIN {if (r <= 0.5) print l ": run <= 0.5 x wc -l (" r "x): pass"; else printf "%s: run <= 0.5 x wc -l (%sx): MISS by %.0f%%\n", l, r, (r/0.5-1)*100}')")
    verdicts+=("$(awk -v r="$r_g" -v l="$label" 'BEGIN {if (r < 1/3) print l ": run < grep / 3 (" r "x): pass"; else printf "%s: run < grep / 3 (%sx): MISS by %.0f%%\n", l, r, (r*3-1)*100}')")
  else
    verdicts+=("$label: only $(nproc) processors for $nodes logs: the time targets need $nodes")
  fi
fi

# The statistics: a week with all four outputs, against the bulletin run on
# the same log, the two interleaved so that both meet the same machine.
# Peak memory is held against 16 MB and 256 bytes for each caller of the
# week (a name and its numbers in the top list's tally).
stats_run() {
  "$stats" --days 7 --json calls.json --daily daily.bbs --hours hours.bbs --top top.bbs "$@" \
    vespholo.cfg
}
for size in $sizes; do largest=$size; done
dir=$data/board-$largest
t_pair=$(cd "$dir" && for _ in $(seq "$runs"); do
  now_us start; "$vespholo" vespholo.cfg </dev/null >/dev/null 2>&1 || true; now_us end
  echo "b $(( end - start ))"
  now_us start; stats_run </dev/null >/dev/null 2>&1 || true; now_us end
  echo "s $(( end - start ))"
done | awk '{t[$1] = t[$1] " " $2} END {print t["b"] "|" t["s"]}')
med_of() { tr ' ' '\n' | grep . | sort -n | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]/1e6}'; }
t_b=$(cut -d'|' -f1 <<<"$t_pair" | med_of)
t_s=$(cut -d'|' -f2 <<<"$t_pair" | med_of)
s_rss=$(cd "$dir" && /usr/bin/time -f %M "$stats" --days 7 --json calls.json --daily daily.bbs \
        --hours hours.bbs --top top.bbs vespholo.cfg 2>&1 >/dev/null </dev/null | tail -1)
s_calls=$(wc -l <"$dir/calls.json")
s_callers=$(grep -o '"name":"[^"]*"' "$dir/calls.json" | sort -u | wc -l)
r_s=$(awk -v a="$t_s" -v b="$t_b" 'BEGIN {printf "%.2f", a/b}')
s_goal=$(( 16384 + s_callers / 4 ))
echo
echo "statistics, $largest, --days 7, all four outputs: ${t_s}s against the bulletin run's ${t_b}s" \
     "(${r_s}x, medians of $runs interleaved); peak RSS $s_rss KB; $s_calls calls of $s_callers callers"
verdicts+=("$(awk -v r="$r_s" -v l="$largest" 'BEGIN {if (r <= 1.3) print l " statistics: run <= 1.3 x the bulletin run (" r "x): pass"; else printf "%s statistics: run <= 1.3 x the bulletin run (%sx): MISS by %.0f%%\n", l, r, (r/1.3-1)*100}')")
if [ "$s_rss" -lt "$s_goal" ]; then
  verdicts+=("$largest statistics: peak RSS ${s_rss} KB < 16 MB + 256 bytes x $s_callers callers ($s_goal KB): pass")
else
  verdicts+=("$largest statistics: peak RSS ${s_rss} KB < 16 MB + 256 bytes x $s_callers callers ($s_goal KB): MISS by $((s_rss - s_goal)) KB")
fi

# The statistics' web page: the same run with --html too, the two
# interleaved; writing the page may add a fifth at most.
t_pair=$(cd "$dir" && for _ in $(seq "$runs"); do
  now_us start; stats_run </dev/null >/dev/null 2>&1 || true; now_us end
  echo "s $(( end - start ))"
  now_us start; stats_run --html stats.html </dev/null >/dev/null 2>&1 || true; now_us end
  echo "h $(( end - start ))"
done | awk '{t[$1] = t[$1] " " $2} END {print t["s"] "|" t["h"]}')
t_s=$(cut -d'|' -f1 <<<"$t_pair" | med_of)
t_h=$(cut -d'|' -f2 <<<"$t_pair" | med_of)
h_more=$(awk -v a="$t_h" -v b="$t_s" 'BEGIN {printf "%+.1f", (a/b - 1) * 100}')
h_rows=$(grep -c '^<tr><th scope="row" class="name">' "$dir/stats.html" || true)
echo "statistics' web page, $largest, --days 7: ${t_h}s with --html against ${t_s}s without" \
     "(${h_more}%, medians of $runs interleaved); the page $(wc -c <"$dir/stats.html") bytes," \
     "$h_rows rows"
verdicts+=("$(awk -v p="$h_more" -v l="$largest" 'BEGIN {if (p <= 20) print l " statistics: the web page adds <= 20% (" p "%): pass"; else printf "%s statistics: the web page adds <= 20%% (%s%%): MISS by %.1f points\n", l, p, p - 20}')")

# A line of 100 MB in a record of another day, as one log and as each of 8
# node logs read at once (hard links of one file): the peak memory a planted
# line costs (LONG_LINE=0: none).
if [ "${LONG_LINE:-1}" != 0 ]; then
  dir=$data/board-long-line
  if [ ! -s "$dir/ACTIVITY.001" ]; then
    mkdir -p "$dir"
    { printf -- '----------------------------------------\r\n09:00 OLD CALLER [1] x TOWN at 2400 bps on 01/01/90\r\n09:01 '
      head -c 100000000 /dev/zero | tr '\0' x
      printf '\r\n09:30 Signed off NORMALLY. Time Logged: 5 with 0 left\r\n'; } >"$dir/ACTIVITY.001"
    for n in 2 3 4 5 6 7 8; do ln -f "$dir/ACTIVITY.001" "$dir/ACTIVITY.00$n"; done
  fi
  echo
  for pattern in ACTIVITY.001 'ACTIVITY.00?'; do
    board "$dir/$pattern" "$dir"
    rss=$(cd "$dir" && /usr/bin/time -f %M "$vespholo" vespholo.cfg 2>&1 >/dev/null </dev/null | tail -1)
    t_l=$(cd "$dir" && median "$vespholo" vespholo.cfg)
    echo "a line of 100 MB, log $pattern: ${t_l} s, peak RSS $rss KB"
    if [ "$rss" -lt 16384 ]; then
      verdicts+=("100 MB line, $pattern: peak RSS ${rss} KB < 16384 KB: pass")
    else
      verdicts+=("100 MB line, $pattern: peak RSS ${rss} KB < 16384 KB: MISS by $((rss - 16384)) KB")
    fi
  done
fi

# A busy board: 8 node logs holding BUSY_CALLS calls of today each (60,000:
# 480,000 in all), which wait for their order in the spool; the bulletin
# and the statistics' JSON, without and with the web page (whose table of
# today's calls waits in a spool too), their time and peak memory against
# 16 MB (BUSY_CALLS=0: none).
busy_calls=${BUSY_CALLS:-60000}
if [ "$busy_calls" -gt 0 ]; then
  dir=$data/board-busy-$busy_calls-${today//\//}
  if [ ! -s "$dir/ACTIVITY.008" ]; then
    "$makelog" --nodes 8 "$dir" --size 1M --calls "$busy_calls" --today "$today" --seed 1
  fi
  board "$dir/ACTIVITY.00?" "$dir"
  node_logs=("$dir"/ACTIVITY.00?)
  cat "${node_logs[@]}" >/dev/null
  echo
  for what in bulletin statistics "statistics with the web page"; do
    case $what in
      bulletin) command=("$vespholo" vespholo.cfg) ;;
      statistics) command=("$stats" --days 7 --json calls.json --daily daily.bbs --hours hours.bbs
                           --top top.bbs vespholo.cfg) ;;
      *) command=("$stats" --days 7 --json calls.json --daily daily.bbs --hours hours.bbs
                  --top top.bbs --html stats.html vespholo.cfg) ;;
    esac
    t_busy=$(cd "$dir" && median "${command[@]}")
    rss=$(cd "$dir" && /usr/bin/time -f %M "${command[@]}" 2>&1 >/dev/null </dev/null | tail -1)
    more=
    if [ "$what" = statistics ]; then
      t_busy_stats=$t_busy
    elif [ "$what" != bulletin ]; then
      h_more=$(awk -v a="$t_busy" -v b="$t_busy_stats" 'BEGIN {printf "%+.1f", (a/b - 1) * 100}')
      more=", ${h_more}% for a page of $(wc -c <"$dir/stats.html") bytes"
      verdicts+=("$(awk -v p="$h_more" 'BEGIN {if (p <= 20) print "busy board: the web page adds <= 20% (" p "%): pass"; else printf "busy board: the web page adds <= 20%% (%s%%): MISS by %.1f points\n", p, p - 20}')")
    fi
    echo "busy board, 8 node logs of $busy_calls calls of today each, the $what: ${t_busy} s," \
         "peak RSS $rss KB$more"
    if [ "$rss" -lt 16384 ]; then
      verdicts+=("busy board, the $what: peak RSS ${rss} KB < 16384 KB: pass")
    else
      verdicts+=("busy board, the $what: peak RSS ${rss} KB < 16384 KB: MISS by $((rss - 16384)) KB")
    fi
  done
  if "$refbulletin" "${node_logs[0]}" "Benchmark BBS" "$today" "$dir/noshow.lst" "${node_logs[@]:1}" \
       >"$dir/reference.bbs" && cmp -s "$dir/reference.bbs" "$dir/BULLETIN.BBS"; then
    verdicts+=("busy board: the bulletin is byte for byte that of reading each log one line at a time, then merging")
  else
    verdicts+=("busy board: the bulletin DIFFERS from reading each log one line at a time, then merging")
  fi
fi

# The run after a call, against the day's first run and a log of only the
# days the run needs, for the bulletin (today) and the statistics (the
# week with all four outputs), on a copy of the largest log.
resume_line() {
  local what=$1 dir=$2 state=$dir/state
  shift 2
  local command=("$@")
  # The day's first run: no state, the whole log read, the state written.
  local times=() start end
  for _ in $(seq "$runs"); do
    rm -rf "$state"
    now_us start; (cd "$dir" && STATE_DIRECTORY=$state "${command[@]}" </dev/null >/dev/null 2>&1) || true; now_us end
    times+=("$(( end - start ))")
  done
  local t_first t_after t_only
  t_first=$(printf '%s ' "${times[@]}" | med_of)
  # The run after a call: one call appended, then the run from where today began.
  times=()
  for k in $(seq "$runs"); do
    printf -- '----------------------------------------\r\n23:%02d BENCH CALLER %d [1] x TOWN at 2400 bps on %s\r\n23:59 Signed off NORMALLY. Time Logged: 5 with 0 left\r\n' \
      "$k" "$k" "$today" >>"$dir/ACTIVITY.001"
    now_us start; (cd "$dir" && STATE_DIRECTORY=$state "${command[@]}" </dev/null >/dev/null 2>&1) || true; now_us end
    times+=("$(( end - start ))")
  done
  t_after=$(printf '%s ' "${times[@]}" | med_of)
  # What it wrote, against a run that reads the whole log.
  local outputs=(BULLETIN.BBS calls.json daily.bbs hours.bbs top.bbs) same=yes
  mkdir -p "$dir/resumed"
  for output in "${outputs[@]}"; do
    [ ! -e "$dir/$output" ] || cp "$dir/$output" "$dir/resumed/$output"
  done
  (cd "$dir" && "${command[@]}" </dev/null >/dev/null 2>&1) || true
  for output in "${outputs[@]}"; do
    [ ! -e "$dir/$output" ] || cmp -s "$dir/$output" "$dir/resumed/$output" || same=NO
  done
  # A log of only the days it needs: from where the state says they began.
  local from
  from=$(awk '/^scan$/ {n++} n == 1 && /^day / {print $3}' "$state"/*.state | sort -n | head -1)
  mkdir -p "$dir/only"
  tail -c +"$((from + 1))" "$dir/ACTIVITY.001" >"$dir/only/ACTIVITY.001"
  board "$dir/only/ACTIVITY.001" "$dir/only"
  t_only=$(cd "$dir/only" && median "${command[@]}")
  local r_full r_only
  r_full=$(awk -v a="$t_after" -v b="$t_first" 'BEGIN {printf "%.3f", a/b}')
  r_only=$(awk -v a="$t_after" -v b="$t_only" 'BEGIN {printf "%.2f", a/b}')
  echo "$what: the day's first run ${t_first}s, the run after a call ${t_after}s" \
       "(${r_full} of the first; from byte $from of $(stat -c %s "$dir/ACTIVITY.001")), on a log of only" \
       "the days it needs ($(stat -c %s "$dir/only/ACTIVITY.001") bytes) ${t_only}s (${r_only}x);" \
       "the same outputs as a whole read: $same"
  verdicts+=("$(awk -v r="$r_full" -v l="$what" 'BEGIN {if (r <= 0.1) print l ": the run after a call <= 1/10 of a full run (" r "): pass"; else printf "%s: the run after a call <= 1/10 of a full run (%s): MISS by %.0f%%\n", l, r, (r/0.1-1)*100}')")
  verdicts+=("$(awk -v r="$r_only" -v l="$what" 'BEGIN {if (r <= 2) print l ": the run after a call <= 2 x a run on only the days it needs (" r "x): pass"; else printf "%s: the run after a call <= 2 x a run on only the days it needs (%sx): MISS by %.0f%%\n", l, r, (r/2-1)*100}')")
  [ "$same" = yes ] || verdicts+=("$what: the resumed run's outputs DIFFER from a whole read's")
}
dir=$data/board-resume-$largest
rm -rf "$dir"
mkdir -p "$dir"
cp --reflink=auto "$data/activity-$largest-${today//\//}.log" "$dir/ACTIVITY.001"
board "$dir/ACTIVITY.001" "$dir"
cat "$dir/ACTIVITY.001" >/dev/null
echo
resume_line "$largest bulletin" "$dir" "$vespholo" vespholo.cfg
resume_line "$largest statistics" "$dir" "$stats" --days 7 --json calls.json --daily daily.bbs \
  --hours hours.bbs --top top.bbs vespholo.cfg
rm -f "$dir/ACTIVITY.001"

# A cold log: its pages dropped before each run (checked with fincore),
# a full run against cat of the same cold file.
cold_size=${COLD_SIZE:-5G}
if [ "$cold_size" != 0 ]; then
  log=$(log_for "$cold_size")
  dir=$data/board-cold-$cold_size
  board "$log" "$dir"
  drop() {
    dd if="$log" iflag=nocache count=0 status=none
    local resident
    resident=$(fincore --noheadings --bytes --output RES "$log" 2>/dev/null | tr -d ' ')
    [ "${resident:-0}" -lt 1048576 ] || echo "(the pages of $log could not all be dropped: $resident bytes resident)" >&2
  }
  cold_median() {
    local times=() start end
    for _ in $(seq "$runs"); do
      drop
      now_us start; "$@" </dev/null >"$data/output" 2>&1 || true; now_us end
      times+=("$(( end - start ))")
    done
    printf '%s ' "${times[@]}" | med_of
  }
  t_cold_cat=$(cold_median cat "$log")
  t_cold=$(cd "$dir" && cold_median "$vespholo" vespholo.cfg)
  r_cold=$(awk -v a="$t_cold" -v b="$t_cold_cat" 'BEGIN {printf "%.2f", a/b}')
  echo
  echo "cold $cold_size log, pages dropped before each run: a full run ${t_cold}s, cat ${t_cold_cat}s" \
       "(${r_cold}x, medians of $runs)"
  verdicts+=("$(awk -v r="$r_cold" -v l="$cold_size" 'BEGIN {if (r <= 1.5) print l " cold: a full run <= 1.5 x a cold cat (" r "x): pass"; else printf "%s cold: a full run <= 1.5 x a cold cat (%sx): MISS by %.0f%%\n", l, r, (r/1.5-1)*100}')")
fi

# A day's log, the run after every call: start to end.
log=$(log_for 1M)
dir=$data/board-1M
board "$log" "$dir"
cat "$log" >/dev/null
# The lines above wrote gigabytes; let the disk take them first, so that
# each run's fsync waits for its own few kilobytes, as on a board's machine.
sync
RUNS=$((runs * 2))
t_day=$(cd "$dir" && runs=$RUNS median "$vespholo" vespholo.cfg)
ms=$(awk -v t="$t_day" 'BEGIN {printf "%.1f", t*1000}')
echo
echo "1M day-sized run, start to end: ${ms} ms (median of $RUNS)"
verdicts+=("$(awk -v m="$ms" 'BEGIN {if (m < 10) print "1M: run < 10 ms (" m " ms): pass"; else printf "1M: run < 10 ms (%s ms): MISS by %.1f ms\n", m, m-10}')")
t_day=$(cd "$dir" && runs=$RUNS median stats_run)
ms=$(awk -v t="$t_day" 'BEGIN {printf "%.1f", t*1000}')
echo "1M day-sized statistics, --days 7, all four outputs, start to end: ${ms} ms (median of $RUNS)"
verdicts+=("$(awk -v m="$ms" 'BEGIN {if (m < 10) print "1M statistics: run < 10 ms (" m " ms): pass"; else printf "1M statistics: run < 10 ms (%s ms): MISS by %.1f ms\n", m, m-10}')")
echo
printf '%s\n' "${verdicts[@]}"
echo; VESPHOLO_BENCH_BUILD="$build" RUNS="$runs" bench/screen-bench.sh
