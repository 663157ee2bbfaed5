#!/usr/bin/env bash
# The screen benchmark: what drawing costs a bulletin run. A day of many
# calls (a million by default) is run without a terminal and in a real one
# (tmux -u, TERM=tmux-256color, 80 x 25), and so is a day of 100 calls, whose
# run in the terminal is all but its fixed pauses (windows closing ring by
# ring, the exit screen, the wipe). It reports the medians and how much more
# the run in the terminal costs than the run without, the fixed pauses taken
# off. It prints figures; it never fails on speed.
#
#   bench/screen-bench.sh                build (Release) in build-bench and run
#   RUNS=5 CALLS=200000 bench/screen-bench.sh
#   VESPHOLO_BENCH_BUILD=dir             use an existing build directory instead
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${RUNS:-3}
calls=${CALLS:-1000000}

build=${VESPHOLO_BENCH_BUILD:-}
if [ -z "$build" ]; then
  scripts/install-deps.sh bench
  build=$root/build-bench
  cmake --preset bench >/dev/null
  cmake --build --preset bench -j "$(nproc)" >/dev/null
fi
command -v tmux >/dev/null || { echo "screen benchmark: tmux is not installed" >&2; exit 0; }
vespholo=$build/src/vespholo/vespholo
makelog=$build/tools/vespholo-makelog
today=$(date +%m/%d/%y)
data=$build/bench-data
mkdir -p "$data"
socket=vh-screen-bench-$$
trap 'tmux -L "$socket" kill-server >/dev/null 2>&1 || true' EXIT

# A board whose log holds one day of $1 calls, all of today.
board() {
  local n=$1 dir=$data/screen-$1
  mkdir -p "$dir"
  local log=$dir/day-${today//\//}.log
  [ -s "$log" ] || "$makelog" --size 1K --days 1 --calls "$n" --today "$today" --seed 1 >"$log"
  printf -- '----RESERVED---\r\n%s\r\n%s\r\nBenchmark BBS\r\n' "$dir/BULLETIN.BBS" "$log" >"$dir/vespholo.cfg"
  printf 'SYSOP\r\n' >"$dir/noshow.lst"
  cat "$log" >/dev/null
  echo "$dir"
}

# Wall time in seconds of one run in board $1, without a terminal.
headless() {
  local start end
  start=$(date +%s%N)
  (cd "$1" && "$vespholo" vespholo.cfg </dev/null >/dev/null 2>&1) || true
  end=$(date +%s%N)
  awk -v ns="$(( end - start ))" 'BEGIN {printf "%.3f", ns/1e9}'
}

# Wall time in seconds of one run in board $1, in tmux.
terminal() {
  local out=$data/screen-time
  rm -f "$out"
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  tmux -u -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$1" env TERM=tmux-256color \
    sh -c 's=$(date +%s%N); "$0" vespholo.cfg; e=$(date +%s%N); echo $((e - s)) >"$1.tmp"; mv "$1.tmp" "$1"' \
    "$vespholo" "$out"
  while [ ! -s "$out" ]; do sleep 0.05; done
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  awk -v ns="$(cat "$out")" 'BEGIN {printf "%.3f", ns/1e9}'
}

median() {
  printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {printf "%.3f", a[int((NR+1)/2)]}'
}

big=$(board "$calls")
small=$(board 100)
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "runs per figure: $runs (median, interleaved), today $today"
# Taken in turns, so that a busy moment of the machine weighs on all alike.
h_big=() t_big=() h_small=() t_small=()
for _ in $(seq "$runs"); do
  h_big+=("$(headless "$big")")
  t_big+=("$(terminal "$big")")
  h_small+=("$(headless "$small")")
  t_small+=("$(terminal "$small")")
done
hb=$(median "${h_big[@]}")
tb=$(median "${t_big[@]}")
hs=$(median "${h_small[@]}")
ts=$(median "${t_small[@]}")
pauses=$(awk -v t="$ts" -v h="$hs" 'BEGIN {printf "%.3f", t - h}')
echo
printf '%-12s %12s %12s\n' calls 'no terminal' 'in tmux'
printf '%-12s %11ss %11ss\n' "$calls" "$hb" "$tb"
printf '%-12s %11ss %11ss\n' 100 "$hs" "$ts"
echo
awk -v tb="$tb" -v hb="$hb" -v p="$pauses" -v n="$calls" 'BEGIN {
  printf "screens, %d calls: in tmux %.3f s = fixed pauses %.3f s + %.3f s, %.2f x the run without a terminal (%.3f s)\n",
         n, tb, p, tb - p, (tb - p) / hb, hb
}'
