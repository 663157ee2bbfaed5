#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vh::board {

/// Where a program keeps what its runs remember of the logs they read.
struct StateHome {
  std::string dir;     // absolute
  std::string whence;  // how it was found, for the sysop: "$STATE_DIRECTORY", ...
};

/// The state home the variables name (null or empty for one that is not
/// set): the first path of state_directory, which systemd sets for a unit
/// with StateDirectory=; else "vespholo" in xdg_state_home, when that is
/// absolute; else ".local/state/vespholo" in home. None when no path is
/// given or the one given is not absolute.
std::optional<StateHome> FindStateHome(const char* state_directory,
                                       const char* xdg_state_home,
                                       const char* home);

/// FindStateHome of this process's environment ($STATE_DIRECTORY,
/// $XDG_STATE_HOME, $HOME, else the effective user's home directory).
std::optional<StateHome> StateHomeOfEnvironment();

/// The name of the state file of the log at `log_path` (absolute): the
/// log's file name, cut to letters, digits, '.', '-' and '_', and a hash of
/// the whole path, so that every log of every board has its own.
std::string StateFileName(std::string_view log_path);

/// Whether a run may keep its state in dir, for the sysop: "this user may
/// write in it", "it does not exist yet; the first run makes it", or why
/// each run will read the logs whole. Makes nothing.
std::string StateHomeWritable(const std::string& dir);

/// A state file's bytes, or why there are none to trust.
struct StateFileBytes {
  std::optional<std::string> bytes;
  std::string why_not;   // "there is none yet", "it is owned by uid 1001, not this user", ...
  bool missing = false;  // no file of that name
};

/// Reads the state file `name` in `dir`, only when it is as this user's
/// runs leave it: a regular file reached by no link, owned by the
/// effective user and writable by nobody else, at most kMaxStateBytes
/// long, in a directory that neither group nor others may write. Never
/// throws.
StateFileBytes ReadStateFile(const std::string& dir, const std::string& name);

/// Puts `bytes` in the place of the state file `name` in `dir` whole or not
/// at all (the old file removed, a temporary file renamed in; a cache needs
/// no sync: a file lost to a crash costs one full read), making the
/// directory and those above it that are missing, mode 0700. Returns why it could not, else
/// nothing. Never throws.
std::optional<std::string> WriteStateFile(const std::string& dir,
                                          const std::string& name,
                                          std::string_view bytes);

}  // namespace vh::board
