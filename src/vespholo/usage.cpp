#include "vespholo/usage.h"

namespace vh::app {

const char* UsageText() {
  return "Usage: vespholo CONFIG-FILE   write today's last-callers bulletin\n"
         "       vespholo setup         answer three questions and write vespholo.cfg\n"
         "\n"
         "A bulletin run reads the configuration file (four lines: a reserved line, the\n"
         "bulletin path, the activity-log path, the BBS name), scans the BBS's activity\n"
         "log for today's calls and replaces the bulletin with today's last callers.\n"
         "On a day without calls the old bulletin stays. The caller named on the first\n"
         "line of noshow.lst in the current directory (a prefix, any case) is left out.\n"
         "Without a terminal (cron, a BBS event) nothing is drawn and nothing paused.\n"
         "\n"
         "Files: CONFIG-FILE (read), the activity log (read), noshow.lst (read),\n"
         "       the bulletin (replaced whole), vespholo.cfg (written by setup),\n"
         "       help files OUTPUT.HLP, BBSNAM.HLP, PATH.HLP (in $HELP, ./HELP or the\n"
         "       installed data directory).\n"
         "\n"
         "Exit status: 0 done (also a day without calls), 1 the run failed (the cause is\n"
         "on stderr), 2 setup without a usable terminal, 128+N stopped by signal N\n"
         "(130 for Ctrl-C).\n"
         "\n"
         "  -h, --help     show this text\n"
         "      --version  show the version\n";
}

const char* VersionText() {
  return VESPHOLO_VERSION;
}

}  // namespace vh::app
