#!/usr/bin/env bash
# scripts/install-deps.sh against a package manager whose lock another apt
# holds: it waits for the lock (apt-get update tried again, apt-get install
# given a lock timeout) instead of failing at once, and fails at once on any
# other error; --missing names what a step would install and installs
# nothing. apt-get, dpkg-query and sudo are stand-ins on PATH that say every
# package is missing and record what they were asked.
#   install_deps_test.sh PATH-OF-install-deps.sh
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat > "$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
exit 1
FAKE
cat > "$work/bin/sudo" <<'FAKE'
#!/bin/sh
exec "$@"
FAKE
cat > "$work/bin/apt-get" <<'FAKE'
#!/bin/sh
case " $* " in
  *" update "*)
    echo update >> "$STATE/calls"
    held=$(cat "$STATE/held")
    if [ "$held" -gt 0 ]; then
      echo $((held - 1)) > "$STATE/held"
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
      echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
      exit 100
    fi
    if [ -n "$UPDATE_ERROR" ]; then
      echo "E: $UPDATE_ERROR" >&2
      exit 100
    fi ;;
  *" install "*)
    echo "install $* DEBIAN_FRONTEND=$DEBIAN_FRONTEND" >> "$STATE/calls" ;;
esac
FAKE
chmod +x "$work/bin/"*

failures=0
# run NAME HELD-UPDATES LOCK-WAIT UPDATE-ERROR EXPECTED-STATUS EXPECTED-CALLS OUTPUT-PATTERN
run() {
  local name=$1 held=$2 wait=$3 error=$4 want_status=$5 want_calls=$6 want_output=$7
  local state="$work/$name" status=0
  mkdir "$state"
  echo "$held" > "$state/held"
  : > "$state/calls"
  PATH="$work/bin:$PATH" STATE="$state" UPDATE_ERROR="$error" APT_LOCK_WAIT="$wait" \
    "$script" build > "$state/output" 2>&1 || status=$?
  local calls
  calls=$(sed -e 's/^install .*-o DPkg::Lock::Timeout=\([0-9]*\) .*DEBIAN_FRONTEND=\(.*\)$/install(timeout \1, \2)/' \
              "$state/calls" | tr '\n' ' ')
  if [ "$status" != "$want_status" ] || [ "$calls" != "$want_calls" ] ||
     ! grep -q -e "$want_output" "$state/output"; then
    echo "FAILED: $name: status $status (want $want_status), calls '$calls' (want '$want_calls')"
    sed 's/^/    /' "$state/output"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

run "lock held, then free" 1 600 "" 0 "update update install(timeout 600, noninteractive) " \
  "waiting for another package manager to finish"
run "lock held past the wait" 1 0 "" 1 "update " "It is held by process 4242"
run "another error fails at once" 0 600 "Failed to fetch" 1 "update " "E: Failed to fetch"
# --missing names what the steps would install, each package once, and
# installs nothing; an unknown step is a bad command line.
state="$work/missing"
mkdir "$state"
: > "$state/calls"
listed=$(PATH="$work/bin:$PATH" STATE="$state" "$script" --missing package package-check)
if [ "$listed" != "g++ cmake ninja-build pkg-config libncurses-dev libxxhash-dev dpkg-dev file lintian man-db systemd" ] ||
   [ -s "$state/calls" ]; then
  echo "FAILED: --missing package package-check: '$listed', calls '$(cat "$state/calls")'"
  failures=$((failures + 1))
else
  echo "ok: --missing"
fi
status=0
PATH="$work/bin:$PATH" STATE="$state" "$script" nonsense >/dev/null 2>&1 || status=$?
if [ "$status" -ne 2 ]; then
  echo "FAILED: an unknown step ends with $status, not 2"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
