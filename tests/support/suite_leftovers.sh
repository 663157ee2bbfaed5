#!/usr/bin/env bash
# The suite's directory, before the first test and after the last.
#
#   suite_leftovers.sh setup DIR   makes DIR, emptied of what an earlier,
#                                  killed run left
#   suite_leftovers.sh check DIR   waits up to 10 s for DIR to be empty and for
#                                  no process to run with
#                                  VESPHOLO_TEST_SUITE_DIR=DIR in its
#                                  environment (a tmux server, a pane's shell
#                                  or program, a watcher, a program a test
#                                  started); then names what is left and
#                                  fails, or removes DIR
#
# Every test runs with VESPHOLO_TEST_SUITE_DIR=DIR, which every process it
# starts inherits, and its terminals' servers and sockets are in DIR, so this
# finds what the suite left behind and nothing of another build's.
set -euo pipefail

usage() {
  echo "usage: $0 setup|check DIR" >&2
  exit 2
}
[ $# -eq 2 ] || usage
action=$1
dir=$2
[ -n "$dir" ] && [ "$dir" != / ] || usage

# DIR may be in a directory every user may write (/tmp): it must be a real
# directory of our own, not a link someone put in its place.
ours() {
  [ -d "$1" ] && [ ! -L "$1" ] && [ -O "$1" ]
}

# The processes, other than this script, whose environment holds
# VESPHOLO_TEST_SUITE_DIR=DIR: "pid command line" a line. Only builtins read /proc, so no
# child of this script is among them.
suite_processes() {
  local proc pid words word
  for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    [ "$pid" = "$$" ] && continue
    [ "$pid" = "${BASHPID:-$$}" ] && continue
    words=()
    mapfile -d '' words 2>/dev/null <"$proc/environ" || continue
    for word in "${words[@]}"; do
      if [ "$word" = "VESPHOLO_TEST_SUITE_DIR=$dir" ]; then
        words=()
        mapfile -d '' words 2>/dev/null <"$proc/cmdline" || true
        echo "$pid ${words[*]}"
        break
      fi
    done
  done
}

case "$action" in
  setup)
    if [ -e "$dir" ] || [ -L "$dir" ]; then
      ours "$dir" || { echo "$dir is not a directory of this user's" >&2; exit 1; }
      if [ -n "$(ls -A "$dir")" ]; then
        echo "removing what an earlier run left in $dir:"
        ls -A "$dir"
        chmod -R u+rwx "$dir" 2>/dev/null || true
        find "$dir" -mindepth 1 -delete
      fi
    else
      mkdir -m 0755 "$dir"
    fi
    chmod 0755 "$dir"
    ;;
  check)
    [ -e "$dir" ] || exit 0
    ours "$dir" || { echo "$dir is not a directory of this user's" >&2; exit 1; }
    processes=""
    files=""
    for _ in $(seq 50); do
      processes=$(suite_processes)
      files=$(ls -A "$dir")
      [ -z "$processes" ] && [ -z "$files" ] && break
      sleep 0.2
    done
    if [ -n "$processes" ] || [ -n "$files" ]; then
      [ -z "$processes" ] || printf 'processes the suite left running:\n%s\n' "$processes"
      [ -z "$files" ] || printf 'files the suite left in %s:\n%s\n' "$dir" "$files"
      exit 1
    fi
    rmdir "$dir"
    echo "the suite left no process and no file behind"
    ;;
  *) usage ;;
esac
