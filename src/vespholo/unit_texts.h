#pragma once

// The systemd drop-ins that make a board's bulletin follow every call, as
// decided from its configuration and from what is found on disk. Nothing
// here touches the system: install_units.h gathers the facts, writes the
// files and asks systemctl.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vh::app {

/// Why the units of a board cannot be installed or removed as asked: one
/// line for stderr, without the "vespholo: " prefix.
class UnitsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The instance name systemd gives a path (what `systemd-escape --path`
/// prints): the path without its leading, trailing and doubled slashes,
/// each "/" then a "-", and every byte but an ASCII letter, a digit, ":",
/// "_" or "." (or a "." at the start) written as \xNN in lower-case hex;
/// "/" alone is "-".
std::string EscapeUnitPath(std::string_view path);

/// The name of the drop-in file the units of a board get, in each unit's
/// ".d" directory.
inline constexpr const char* kDropInName = "board.conf";
/// The first line of each such drop-in, before the configuration's path:
/// how a later run tells which configuration the units were installed for.
inline constexpr std::string_view kDropInMarker = "# vespholo --install-units ";

/// The units a board's drop-ins belong to, by their instance name.
struct BoardUnits {
  std::string service;          // vespholo@I.service: one run
  std::string path;             // vespholo@I.path: a run at each change of a log
  std::string timer;            // vespholo@I.timer: a run every ten minutes
  std::string publish_service;  // vespholo-publish@I.service: the steps after a bulletin
  std::string publish_path;     // vespholo-publish@I.path: starts them when the bulletin changes
};
BoardUnits UnitsOfInstance(const std::string& instance);

/// A file or directory as found, after its links.
struct FoundFile {
  std::string path;  // absolute, as the units name it
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  unsigned uid = 0;
  unsigned gid = 0;
  unsigned mode = 0;  // permission bits and the sticky bit (07777)
  /// True when both are the same file (device and inode).
  bool SameFileAs(const FoundFile& other) const;
};

/// A user of this system, by its entry in the user database.
struct Account {
  std::string name;
  unsigned uid = 0;
  unsigned gid = 0;              // its primary group
  std::vector<unsigned> groups;  // every group it belongs to, the primary one too
};

/// A log the units watch: a log the configuration names, or (for a
/// pattern) a directory its new node logs appear in.
struct WatchedPlace {
  std::string path;                 // absolute, its name as it is on disk
  std::optional<FoundFile> file{};  // what is there now
};

/// The web page `--html FILE` asks for.
struct PageFacts {
  std::string path;                     // absolute
  std::optional<FoundFile> dir{};       // its directory, when it exists
  std::optional<FoundFile> existing{};  // the page itself, when it exists
  /// Whether the bulletin's owner may write in the page's directory (when
  /// that exists), tried as that user.
  bool dir_writable = false;
};

/// Everything the drop-ins of a board depend on.
struct BoardFacts {
  FoundFile config;     // the configuration file
  FoundFile board_dir;  // its directory: the instance, where a run works
  /// The bulletin as the configuration names it, absolute.
  std::string bulletin_path;
  /// The bulletin, when it exists.
  std::optional<FoundFile> bulletin;
  /// The directory the bulletin is replaced in (after its links).
  FoundFile bulletin_dir;
  /// Who owns bulletin_dir; empty when no user of this system has its uid.
  std::optional<Account> bulletin_dir_owner;
  /// Names of the groups involved, by number (a group without a name is
  /// named by its number).
  std::map<unsigned, std::string> group_names;
  /// The hide list a run in board_dir reads, when there is one.
  std::optional<FoundFile> hide_list;
  bool log_pattern = false;  // the log path is a pattern of node logs
  /// The logs the configuration names now (for a pattern, those it matches).
  std::vector<WatchedPlace> logs;
  /// For a pattern: the directories its node logs are in or would appear in.
  std::vector<WatchedPlace> log_dirs;
  std::optional<PageFacts> page;
  std::string bin_dir;   // where vespholo and vespholo-view are
  std::string unit_dir;  // where drop-ins go: /etc/systemd/system
};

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

/// Decides the drop-ins of the board the facts describe. The runs run as
/// the owner of the bulletin's directory, in the directory's group where
/// that user is in it (else the user's own group); root only where root
/// owns that directory and no one else may change the configuration. The
/// path unit watches each log the configuration names (for a pattern,
/// each matching log and each directory new node logs would appear in,
/// except a directory the bulletin or the page is written in, which is
/// left to the timer). With a page, the publish units write it after each
/// run that wrote a bulletin. Throws UnitsError with a one-line cause when
/// the board cannot be given units that work: no user owns the bulletin's
/// directory, someone other than the runs' user or root may change the
/// configuration, a path a unit file cannot name, a page that is another
/// of the board's files or that its user may not write.
UnitPlan PlanUnits(const BoardFacts& facts);

/// The drop-in paths of a board, whether or not they exist: those its
/// units may have, in the order of BoardUnits.
std::vector<std::string> DropInPaths(const BoardUnits& units, const std::string& unit_dir);

/// The configuration a drop-in was installed for, from its first line;
/// empty when the text is no drop-in of ours.
std::string InstalledConfig(std::string_view drop_in_text);

/// Why a path cannot be named in a unit file, or empty when it can: a
/// control byte, a byte that is not UTF-8, a double quote or backslash,
/// or a blank at its end.
std::string UnitPathProblem(std::string_view path);

}  // namespace vh::app
