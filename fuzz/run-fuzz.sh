#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang, ASan + UBSan) in
# build-fuzz and runs each for a bounded time on its seed corpus.
#
#   fuzz/run-fuzz.sh [seconds-per-target] [target...]
#
# VESPHOLO_WERROR=ON in the environment makes a compiler warning an error.
# Default 60 seconds a target, all targets; CI passes 30. New inputs go to
# build-fuzz/corpus/<target> (the seeds in fuzz/corpus stay as they are); a
# crash, a failed check or a hang (an input running over 10 s) is saved in
# build-fuzz/artifacts/<target>/ and makes the script fail. To replay one:
#   build-fuzz/fuzz/<target> build-fuzz/artifacts/<target>/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] ||
  targets=(fuzz_readers fuzz_log_state fuzz_log_search fuzz_number_text fuzz_bulletin_run fuzz_stats
           fuzz_edit_field fuzz_pick_list fuzz_view fuzz_facts_text)

scripts/install-deps.sh clang
cmake --preset fuzz -DVESPHOLO_WERROR="${VESPHOLO_WERROR:-OFF}" >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
summary=()
for target in "${targets[@]}"; do
  # Absolute paths: a target may work in a scratch directory of its own.
  work=$root/build-fuzz/corpus/$target
  artifacts=$root/build-fuzz/artifacts/$target
  mkdir -p "$work" "$artifacts"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536
           -print_final_stats=1 -artifact_prefix="$artifacts/")
  [ -f "fuzz/dict/$target.dict" ] && options+=(-dict="$root/fuzz/dict/$target.dict")
  log=build-fuzz/$target.log
  echo "== $target: $seconds s"
  status=0
  "build-fuzz/fuzz/$target" "${options[@]}" "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1 ||
    status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  summary+=("$(printf '%-18s %12s runs in %s s, status %s' "$target" "${runs:-?}" "$seconds" "$status")")
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
    tail -40 "$log"
  fi
done
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in build-fuzz/artifacts/)" >&2
  exit 1
fi
