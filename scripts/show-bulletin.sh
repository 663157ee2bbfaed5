#!/usr/bin/env bash
# Shows a bulletin (@-code colours, code page 437) on a UTF-8 colour terminal,
# roughly as the BBS shows it to a caller: @XY@ becomes background X and
# foreground Y, @CLS@ @PAUSE@ @NOPAUSE@ are dropped.
#   scripts/show-bulletin.sh demo/run/HELLO1.BBS
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BULLETIN" >&2; exit 2; }
iconv -f CP437 -t UTF-8 "$1" | perl -CS -pe '
  BEGIN { @ansi = (0, 4, 2, 6, 1, 5, 3, 7); }
  s/\r$//;
  s{@([0-9A-F])([0-9A-F])@}{
    my ($bg, $fg) = (hex($1) & 7, hex($2));
    sprintf("\e[0;%d;%dm", ($fg & 8 ? 90 : 30) + $ansi[$fg & 7], 40 + $ansi[$bg]);
  }ge;
  s/@(CLS|PAUSE|NOPAUSE)@//g;
  s/$/\e[0m/;
'
