#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over every C++ source of the
# tree that the clang build compiles, in parallel, and fails when it finds
# anything; prints each finding and, at the end, how many and how long.
#
#   scripts/check-tidy.sh [-j N] [FILE...]
#
# It reads build-clang/compile_commands.json, configuring the clang preset
# first when that is missing (configuring is enough: no source is
# generated). With FILEs, only those. The headers are checked through the
# sources that include them.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
files=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs=$2; shift ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "usage: $0 [-j N] [FILE...]" >&2; exit 2 ;;
    *) files+=("$1") ;;
  esac
  shift
done

tidy=$(command -v clang-tidy || command -v clang-tidy-14 || true)
[ -n "$tidy" ] || { echo "check-tidy: clang-tidy is not installed (scripts/install-deps.sh test)" >&2; exit 1; }

build=build-clang
if [ ! -f "$build/compile_commands.json" ]; then
  cmake --preset clang >/dev/null
fi

if [ ${#files[@]} -eq 0 ]; then
  # Each source once, though a source may be compiled for more than one target.
  mapfile -t files < <(python3 - "$build/compile_commands.json" <<'PY' | sort
import json, os, sys
seen = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    rel = os.path.relpath(path)
    # tests/build holds includes that are meant not to compile; emfile_once
    # and fixed_clock stand in for the C library's open and time functions,
    # with their own names.
    wanted = rel.startswith(("src/", "tests/", "tools/", "fuzz/", "bench/"))
    stand_ins = ("tests/e2e/emfile_once.cpp", "tests/e2e/fixed_clock.cpp")
    left_out = rel.startswith("tests/build/") or rel in stand_ins
    if wanted and not left_out and rel not in seen:
        seen.add(rel)
        print(rel)
PY
)
fi

start=$(date +%s)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# --quiet leaves out the counts of what was suppressed; a finding is a
# "warning:" line (a file that does not parse gives "error:" lines).
printf '%s\n' "${files[@]}" |
  xargs -P "$jobs" -n 1 "$tidy" -p "$build" --quiet 2>/dev/null >"$out" || true
findings=$( (grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error):' "$out" || true) | sort -u | wc -l)
cat "$out"
echo "check-tidy: ${#files[@]} files, $findings findings, $(($(date +%s) - start)) s on $jobs jobs"
[ "$findings" -eq 0 ]
