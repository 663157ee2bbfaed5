/*
 * Supplies the program's help and version texts as constant C strings. Both functions take no
 * input and keep no state, so they can be called at any time and in any order. The help is fixed
 * prose, not derived from the code that plans the units, so a change to which paths are watched,
 * where a run may write or how a board's instance is named has to be carried into it by hand.
 */
#include "vespholo/usage.h"

namespace vh::app {

// The pointer is to a string literal, which lives as long as the program: callers may keep it but
// must not free or modify it.
const char* UsageText() {
  return "Usage: vespholo CONFIG-FILE           write today's last-callers bulletin\n"
         "       vespholo setup                 ask three questions, write vespholo.cfg\n"
         "       vespholo --check CONFIG-FILE   tell what a run would meet, write nothing\n"
         "       vespholo --install-units CONFIG-FILE [--html FILE]\n"
         "                                as root: a bulletin after every call\n"
         "       vespholo --remove-units CONFIG-FILE   as root: take those units away\n"
         "\n"
         "A bulletin run reads the configuration file (four lines: a reserved line, the\n"
         "bulletin path, the activity-log path, the BBS name), scans the BBS's activity\n"
         "log for today's calls and replaces the bulletin with today's last callers.\n"
         "On a day without calls the old bulletin stays. The caller named on the first\n"
         "line of noshow.lst in the current directory (a prefix, any case) is left out.\n"
         "Without a terminal (cron, a BBS event) nothing is drawn and nothing paused.\n"
         "An activity log without any CR (converted to LF line ends) is read by its LFs.\n"
         "A multi-node board gives a pattern as the log path (/srv/bbs/ACTIVITY.0?\?):\n"
         "every regular file it matches is a node's log, and the rows of all nodes are\n"
         "listed by log-on time (the same minute in the logs' name order).\n"
         "\n"
         "Setup also leaves an empty noshow.lst where there is none, and prints the path\n"
         "of each file it wrote. --check prints, one line each, the configuration's\n"
         "values, the activity log (size, line ends, last record), today's date by this\n"
         "machine's clock (and how old the newest call is when it is not of today),\n"
         "today's calls and how many are hidden, the hide list, and the bulletin's\n"
         "directory, then what a run would do; when something goes wrong, run it first.\n"
         "\n"
         "--install-units writes systemd drop-ins for vespholo@BOARD (BOARD the escaped\n"
         "directory of CONFIG-FILE, srv-bbs for /srv/bbs): the run as the owner of the\n"
         "bulletin's directory, allowed to write there only; the path unit watching\n"
         "each log the configuration names (for a pattern, the directories new node\n"
         "logs appear in too); then enables and starts the path unit and the timer\n"
         "(every ten minutes) and runs the bulletin once. --html FILE also writes the\n"
         "web page (vespholo-view --html) after each run that wrote a bulletin. Run it\n"
         "again after changing the configuration. --remove-units disables the units\n"
         "and removes the drop-ins; the board's files stay.\n"
         "\n"
         "Files: CONFIG-FILE (read), the activity log (read), noshow.lst (read),\n"
         "       the bulletin (replaced whole), vespholo.cfg (written by setup),\n"
         "       help files OUTPUT.HLP, BBSNAM.HLP, PATH.HLP (in $HELP, ./HELP or the\n"
         "       installed data directory).\n"
         "\n"
         "Exit status: 0 done (also a day without calls), 1 the run failed (the cause is\n"
         "on stderr), 2 an unknown option or setup without a usable terminal, 128+N\n"
         "stopped by signal N (130 for Ctrl-C). --check: 0 a run would write the\n"
         "bulletin or find no calls, 1 it would fail (the cause is the last line).\n"
         "--install-units, --remove-units: 0 done, 1 not root, no systemd running, or a\n"
         "failure (the cause is on stderr), 2 a bad command line.\n"
         "\n"
         "  -h, --help        show this text\n"
         "      --version     show the version\n"
         "      --check FILE  check a configuration and what a run would meet\n"
         "      --install-units FILE [--html PAGE]  install the units of FILE's board\n"
         "      --remove-units FILE                 remove them\n";
}

const char* VersionText() {
  // Neither this file nor its header defines the macro, so the build has to supply it, quotes
  // included: a bare 2.0.0 would not compile as a return value here.
  return VESPHOLO_VERSION;
}

}  // namespace vh::app
