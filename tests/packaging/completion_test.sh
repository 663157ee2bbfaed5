#!/usr/bin/env bash
# The bash completion of each program, in bash itself: what it offers for
# a few command lines, and that its options are those the program's --help
# names, no more and no fewer.
#   completion_test.sh COMPLETION-DIR vespholo=PATH vespholo-view=PATH ...
# VESPHOLO_EMULATOR, when set, is the command (words split at blanks) that
# runs the programs of a build for another processor.
set -uo pipefail
completions=$(cd "$1" && pwd)
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/board" "$work/board/disp"
touch "$work/board/vespholo.cfg" "$work/board/venus.txt"
failures=0

# offers PROGRAM WORDS... -- EXPECTED: the completion of the last word.
offers() {
  local program=$1
  shift
  local words=()
  while [ "$1" != -- ]; do words+=("$1"); shift; done
  shift
  local want="$*"
  local got
  got=$(cd "$work/board" && bash --norc -c '
    source "$1"; shift
    program=$1; shift
    COMP_WORDS=("$program" "$@"); COMP_CWORD=$#
    func=$(complete -p "$program" | sed "s/.*-F \([^ ]*\).*/\1/")
    "$func" "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' \
    bash "$completions/$program" "$program" "${words[@]}")
  got=${got% }
  if [ "$got" != "$want" ]; then
    echo "FAILED: $program ${words[*]}|: offers '$got', not '$want'"
    failures=$((failures + 1))
  else
    echo "ok: $program ${words[*]}|"
  fi
}

offers vespholo --ch -- --check
offers vespholo se -- setup
offers vespholo v -- venus.txt vespholo.cfg
offers vespholo --check ves -- vespholo.cfg
offers vespholo --install-units vespholo.cfg - -- --html --stats
offers vespholo --install-units vespholo.cfg --html d -- disp
offers vespholo-view --t -- --text --title
offers vespholo-view --color=a -- --color=always --color=auto
offers vespholo-view --text -o ve -- venus.txt vespholo.cfg
offers vespholo-view --title ve -- ''
offers vespholo-stats --to -- --top --top-count
offers vespholo-stats --html d -- disp
offers vespholo-view --ca -- --caption
offers vespholo-stats --daily d -- disp
offers vespholo-stats --days '' --
offers vespholo-makelog --nodes 4 d -- disp
offers vespholo-makelog --s -- --seed --size

# The options offered are the options --help names.
for pair in "$@"; do
  program=${pair%%=*}
  binary=${pair#*=}
  # The lists of options, each from "local options='" to its closing quote.
  offered=$(awk "/^ *local (unit_)?options='/ { inside = 1; sub(/^[^']*'/, \"\") }
                 inside { print; if (/'/) inside = 0 }" "$completions/$program" |
              cut -d"'" -f1 | tr -s ' ' '\n' | grep -E '^--[a-z]' | sed 's/=$//' | sort -u |
              tr '\n' ' ')
  # shellcheck disable=SC2086 # the emulator's words, split
  named=$(${VESPHOLO_EMULATOR:-} "$binary" --help | grep -oE -- '(^| |\[)--[a-z][a-z-]*' | sed 's/^[ []//' | sort -u |
            tr '\n' ' ')
  if [ "$offered" != "$named" ]; then
    echo "FAILED: $program completes '$offered' but --help names '$named'"
    failures=$((failures + 1))
  else
    echo "ok: $program completes what --help names"
  fi
done
[ "$failures" -eq 0 ]
