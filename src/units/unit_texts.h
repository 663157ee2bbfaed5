#pragma once

// The systemd drop-ins that make a board's bulletin follow every call, as
// decided from what is found of the board (board_facts.h), named as
// systemd names them (unit_names.h). Nothing here touches the system:
// install_units.h gathers the facts, writes the files and asks systemctl.

#include <stdexcept>
#include <string>
#include <vector>

#include "units/board_facts.h"
#include "units/unit_names.h"

namespace vh::units {

/// Why the units of a board cannot be installed or removed as asked: one
/// line for stderr, without the "vespholo: " prefix.
class UnitsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The refusal of `what` ("the bulletin's directory") at `path`, whose
/// owner `uid` is no user of this system.
std::string NoUserRefusal(const std::string& what, const std::string& path, unsigned uid);

/// The files `--stats` has vespholo-stats write after each run that wrote
/// a bulletin: beside the bulletin, where the BBS shows its display files.
struct StatsFiles {
  std::string daily;
  std::string hours;
  std::string top;
  std::string json;
};

/// The statistics' files in the bulletin's directory `dir` (absolute):
/// DAILY.BBS, HOURS.BBS, TOPCALLS.BBS and CALLS.JSON, in lower case when
/// the bulletin's name (its last part) holds a lower-case letter.
StatsFiles StatsFilesBeside(const std::string& bulletin_path, const std::string& dir);

/// One drop-in file to write.
struct DropIn {
  std::string unit;     // the unit it belongs to
  std::string path;     // unit_dir/UNIT.d/board.conf
  std::string text;     // its whole content
  std::string summary;  // what it makes the unit do, for the line that says it was written
};

/// A step the publish service runs after each run that wrote a bulletin:
/// one command, and the directories it writes in (the only ones its
/// sandbox lets it write).
struct PublishStep {
  std::vector<std::string> command;
  std::vector<std::string> writes;
  std::string summary;  // e.g. "writes the web page /var/www/bbs/callers.html"
};

/// What installing the units of a board means.
struct UnitPlan {
  std::string instance;  // "srv-bbs"
  BoardUnits units;
  std::string account;  // "sysop:sysop", who the runs run as
  unsigned uid = 0;     // the account's user and group by number
  unsigned gid = 0;
  std::vector<DropIn> drop_ins;  // to write
  /// Of the board's units that are enabled and started, those to be;
  /// the others of vespholo@I.path, vespholo@I.timer and
  /// vespholo-publish@I.path are disabled (a page no longer asked for).
  std::vector<std::string> enable;
  /// The page's directory, to be made (with the directories above it that
  /// are missing) and given to the account; empty when it exists.
  std::string make_page_dir;
  std::vector<std::string> notes;  // what the sysop should know, one line each
};

/// Decides the drop-ins of the board the facts describe, which name its
/// files as the facts do (after their links). The runs run as the owner of
/// the bulletin's directory, in the directory's group where that user is
/// in it (else the user's own group); whether that user's runs may follow
/// the configuration is the trust rules' matter (trust_rules.h), judged
/// before the facts were gathered. The path unit watches each log the
/// configuration names (for a pattern, each matching log and each
/// directory new node logs would appear in, except a directory the
/// bulletin or the page is written in, which is left to the timer). With a
/// page, or the statistics (StatsFilesBeside, a week's), the publish units
/// write them after each run that wrote a bulletin; with both, the
/// statistics' web page too, as stats.html beside the page, the two pages
/// linking to each other. Throws UnitsError with a one-line cause when the
/// board cannot be given units that work: no user owns the bulletin's
/// directory, a path a unit file cannot name, a page or a statistics file
/// that is another of the board's files or that its user may not write, a
/// page named stats.html when the statistics are asked for too.
UnitPlan PlanUnits(const BoardFacts& facts);

}  // namespace vh::units
