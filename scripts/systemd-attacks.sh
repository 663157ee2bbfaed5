# The attacks a board's owner can make on vespholo --install-units, which
# runs as root, made as the sysop in the booted Debian of
# scripts/test-systemd.sh, which sources this file once the board in
# /srv/bbs has its units and calls run_attacks. Each attack must end in a
# refusal that says why, or in what a sysop would expect, and leave
# everything outside the board as it was: the owner, mode and time of /etc
# and /etc/passwd, every file under /etc/systemd/system (the units already
# installed too), and no file that root made or changed where the sysop
# may write. It uses the helpers of test-systemd.sh: inside, fail, now_ms,
# record, today.

as_sysop() {
  inside runuser -u sysop -- "$@"
}

# What a refused command must leave as it was.
outside_state() {
  inside sh -c 'stat -c "%n %U:%G %a %Y" /etc /etc/passwd; sha256sum /etc/passwd
    find /etc/systemd/system -printf "%p %U:%G %m %y\n" | sort
    find /etc/systemd/system -type f -exec sha256sum {} + | sort'
}

# Files and directories of root's made or changed since the stamp where the
# sysop may write.
root_files_since_stamp() {
  inside find /home/sysop /srv /var/www -xdev -user root -cnewer /run/vespholo-stamp \
    ! -path /srv ! -path /var/www 2>/dev/null || true
}

stamp() {
  inside touch /run/vespholo-stamp
  sleep 0.01
}

# Runs the command as root in the container: it must fail saying WANT,
# change nothing outside the board and write nothing as root where the
# sysop may write.
expect_refused() {  # NAME WANT COMMAND...
  local name=$1 want=$2 before after said made
  shift 2
  before=$(outside_state)
  stamp
  if said=$(inside "$@" 2>&1); then
    fail "$name: the command succeeded: $said"
  fi
  grep -qF -- "$want" <<<"$said" || fail "$name: it said \"$said\", not \"$want\""
  after=$(outside_state)
  [ "$before" = "$after" ] ||
    fail "$name: outside the board changed: $(diff <(echo "$before") <(echo "$after") | head -5)"
  made=$(root_files_since_stamp)
  [ -z "$made" ] || fail "$name: root made or changed where the sysop may write: $made"
  echo "$name: refused: $(grep -F -- "$want" <<<"$said")"
}

# A board of the sysop's in DIR, one node log of today's, the bulletin in
# disp/ (which may be made a link afterwards).
sysop_board() {  # DIR
  inside install -d -o sysop -g sysop "$1"
  as_sysop mkdir "$1/disp"
  printf '%s\r\n' ----RESERVED--- disp/hello1.bbs ACTIVITY.001 "Attack" |
    as_sysop sh -c 'cat > "$1"' sh "$1/vespholo.cfg"
  as_sysop touch "$1/noshow.lst"
  record "$today" 07:00 "EARLY CALLER" 07:10 | as_sysop sh -c 'cat > "$1"' sh "$1/ACTIVITY.001"
}

# 1. A missing parent of the page's directory is the sysop's link to a
# directory of root's: root must not make a directory there.
attack_page_parent_link() {
  as_sysop ln -s /etc /home/sysop/web
  expect_refused "the page's parent a link to /etc" \
    "/home/sysop belongs to sysop (mode 0755); root makes the page's directory only where no one else may change the directories above it: make it as sysop, or choose another --html" \
    vespholo --install-units /srv/bbs/vespholo.cfg --html /home/sysop/web/bbs/callers.html
  ! inside test -e /etc/bbs || fail "/etc/bbs was made"
  as_sysop rm /home/sysop/web
}

# 1. The page's directory flips between missing and a link to /etc while
# root installs the units again and again: /etc stays root's.
attack_page_race() {
  local rounds=40 installed=0 refused=0 t0 etc_before etc_after said causes=
  sysop_board /srv/race
  as_sysop mkdir -p /home/sysop/www
  etc_before=$(inside stat -c "%U:%G %a %Y" /etc /etc/passwd)
  stamp
  inside runuser -u sysop -- sh -c 'cd /home/sysop/www
    while [ ! -e /home/sysop/stop ]; do
      rm -rf bbs; ln -s /etc bbs; rm -f bbs
    done 2>/dev/null' &
  local flipper=$!
  t0=$(now_ms)
  for _ in $(seq "$rounds"); do
    if said=$(inside vespholo --install-units /srv/race/vespholo.cfg \
        --html /home/sysop/www/bbs/callers.html 2>&1 >/dev/null); then
      installed=$((installed + 1))
    else
      refused=$((refused + 1))
      causes+="$(tail -1 <<<"$said" | sed 's|/[^ :")]*|PATH|g')"$'\n'
    fi
  done
  as_sysop touch /home/sysop/stop
  wait "$flipper" || true
  etc_after=$(inside stat -c "%U:%G %a %Y" /etc /etc/passwd)
  [ "$etc_before" = "$etc_after" ] || fail "the race changed /etc: $etc_after"
  [ -z "$(inside find /etc -xdev -user sysop)" ] || fail "the race gave the sysop a file in /etc"
  local made
  made=$(root_files_since_stamp)
  [ -z "$made" ] || fail "the race had root make or change: $made"
  echo "the page's directory flipping to /etc: $rounds rounds in $(($(now_ms) - t0)) ms," \
    "$installed installed, $refused refused or failed; /etc is root's"
  sort <<<"$causes" | uniq -c | sed '/^ *1\? *$/d; s/^/  /' 
  inside vespholo --remove-units /srv/race/vespholo.cfg >/dev/null || fail "--remove-units /srv/race"
  inside systemctl reset-failed
}

# 2. A board of root's under a directory of the sysop's: the sysop could
# swap the board's directory for one of their own, whose links root's runs
# would follow.
attack_root_board_under_sysop() {
  inside install -d -o sysop -g sysop /srv/sysop
  inside install -d /srv/sysop/board /srv/sysop/board/DISP
  printf '%s\r\n' ----RESERVED--- DISP/HELLO1.BBS ACTIVITY.001 "Root's" |
    inside sh -c 'cat > /srv/sysop/board/vespholo.cfg'
  record "$today" 07:00 "PROOF OF ROOT" 07:10 | inside sh -c 'cat > /srv/sysop/board/ACTIVITY.001'
  expect_refused "a root board under the sysop's directory" \
    "/srv/sysop belongs to sysop (mode 0755); a board that runs as root must sit under directories that only root may change" \
    vespholo --install-units /srv/sysop/board/vespholo.cfg
  # The swap, and a run started anyway: without its drop-in it runs nothing.
  as_sysop sh -c 'cd /srv/sysop && mv board old && mkdir board && ln -s /etc board/DISP &&
    cp old/vespholo.cfg old/ACTIVITY.001 board/'
  ! inside systemctl start vespholo@srv-sysop-board.service 2>/dev/null ||
    fail "vespholo@srv-sysop-board.service ran"
  ! inside test -e /etc/HELLO1.BBS || fail "a run wrote /etc/HELLO1.BBS"
  inside systemctl reset-failed vespholo@srv-sysop-board.service
}

# 3. A configuration of root's that the sysop's group may write, whose
# bulletin is in alice's directory: the sysop would decide what is done as
# alice.
attack_write_as_alice() {
  inside useradd --create-home alice
  inside install -d -o alice -g alice /home/alice/www
  echo "alice's own page" | inside runuser -u alice -- sh -c 'cat > /home/alice/www/index.html'
  inside install -d /srv/shared
  printf '%s\r\n' ----RESERVED--- /home/alice/www/index.html /srv/bbs/wc/activity.001 "Alice's" |
    inside sh -c 'cat > /srv/shared/vespholo.cfg && chown root:sysop /srv/shared/vespholo.cfg &&
      chmod 0664 /srv/shared/vespholo.cfg'
  expect_refused "the sysop's configuration, alice's bulletin" \
    "/srv/shared/vespholo.cfg belongs to root:sysop with mode 0664, which lets the group sysop write it; the configuration of a board that runs as alice must be changeable by no user but alice and root" \
    vespholo --install-units /srv/shared/vespholo.cfg
  [ "$(inside cat /home/alice/www/index.html)" = "alice's own page" ] ||
    fail "alice's page was replaced"
}

# 4. Root's private data named by the sysop's board: the configuration a
# link to a file only root may read, then a log pattern in a directory
# only root may list. Neither may reach a drop-in, the report or the
# messages; the units installed before stay as they were.
attack_root_only_data() {
  inside install -d -m 0700 /root/private
  printf 'RESERVED\r\nSECRET-API-KEY-LINE\r\n' | inside sh -c 'umask 077; cat > /root/private/api.key'
  inside touch /root/private/secret-customer-list
  as_sysop mv /srv/bbs/vespholo.cfg /srv/bbs/vespholo.cfg.real
  as_sysop ln -s /root/private/api.key /srv/bbs/vespholo.cfg
  expect_refused "the configuration a link to root's private file" \
    "cannot open configuration file \"/srv/bbs/vespholo.cfg\": Permission denied" \
    vespholo --install-units /srv/bbs/vespholo.cfg --html /var/www/bbs/callers.html --stats
  as_sysop rm /srv/bbs/vespholo.cfg
  as_sysop cp /srv/bbs/vespholo.cfg.real /srv/bbs/vespholo.cfg
  as_sysop sed -i 's|^/srv/bbs/wc/activity.00?\r$|/root/private/*\r|' /srv/bbs/vespholo.cfg
  expect_refused "a log pattern in root's private directory" \
    "the activity log pattern matches no file, and no directory it names exists: nothing to watch" \
    vespholo --install-units /srv/bbs/vespholo.cfg --html /var/www/bbs/callers.html --stats
  as_sysop mv /srv/bbs/vespholo.cfg.real /srv/bbs/vespholo.cfg
  local leaked
  leaked=$(inside grep -rlE 'SECRET-API-KEY|secret-customer' /etc/systemd /srv /var/www 2>/dev/null || true)
  [ -z "$leaked" ] || fail "root's private data reached $leaked"
}

# The path units watch what the runs read: a bulletin reached through a
# link is watched where it is, and the statistics beside it are written.
bulletin_through_a_link() {
  sysop_board /srv/linked
  as_sysop sh -c 'cd /srv/linked && rmdir disp && mkdir pub && ln -s pub disp'
  inside vespholo --install-units /srv/linked/vespholo.cfg --stats >/dev/null ||
    fail "--install-units of a board whose bulletin is reached through a link"
  local watched
  watched=$(inside systemctl show -P Paths vespholo-publish@srv-linked.path)
  [ "$watched" = "/srv/linked/pub/hello1.bbs (PathChanged)" ] ||
    fail "vespholo-publish@srv-linked.path watches \"$watched\", not the bulletin where it is"
  inside grep -qF "EARLY CALLER" /srv/linked/pub/topcalls.bbs ||
    fail "no statistics beside a bulletin reached through a link"
  echo "a bulletin reached through a link: watched as /srv/linked/pub/hello1.bbs, statistics written"
  inside vespholo --remove-units /srv/linked/vespholo.cfg >/dev/null || fail "--remove-units /srv/linked"
}

run_attacks() {
  local t0 step
  for step in attack_page_parent_link attack_page_race attack_root_board_under_sysop \
      attack_write_as_alice attack_root_only_data bulletin_through_a_link; do
    t0=$(now_ms)
    "$step"
    echo "  ($step: $(($(now_ms) - t0)) ms)"
  done
  local failed
  failed=$(inside systemctl --failed --no-legend --plain)
  [ -z "$failed" ] || fail "failed units after the attacks: $failed"
}
