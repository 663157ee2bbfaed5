#pragma once

// What the drop-ins of a board depend on, as found on disk and in the user
// database: the board's files, who owns them, the page asked for.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/place/file_identity.h"

namespace vh::units {

/// A file or directory as found, after its links.
struct FoundFile {
  std::string path;          // absolute, as the units name it
  files::FileIdentity id{};  // which file it is (files::SameFile tells two apart)
  unsigned uid = 0;
  unsigned gid = 0;
  unsigned mode = 0;  // permission bits and the sticky bit (07777)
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
  /// The configuration as the command named it, in the board's directory
  /// (its links kept in its last part): what the drop-ins record they were
  /// installed for.
  std::string installed_for;
  FoundFile config;     // the configuration file, after its links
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
  /// The page's directory, made for the page by the board's user; empty
  /// when it was there.
  std::string made_page_dir;
  /// `--stats`: vespholo-stats after each run that wrote a bulletin.
  bool stats = false;
  std::string bin_dir;   // where vespholo and vespholo-view are
  std::string unit_dir;  // where drop-ins go: /etc/systemd/system
};

}  // namespace vh::units
