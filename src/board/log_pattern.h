#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh::board {

/// The activity logs that the configured log path names.
struct LogFiles {
  std::vector<std::string> paths;  // sorted by name, byte by byte
  bool pattern = false;            // the path was read as a pattern of node logs
};

/// True when text holds a "*", "?" or "[", the characters that make a log
/// path a pattern.
bool HoldsWildcard(std::string_view text);

/// Reads the configured activity-log path. A path under which something
/// exists, or one without a wildcard, is the one log as it stands (also
/// when nothing is there: opening it then says why). Any other is a
/// pattern, matched by glob(3) without "~" or braces and with a backslash
/// as an ordinary path character (a bracket expression such as "[*]"
/// matches a wildcard character itself): every regular file it matches,
/// after links, is a node's log; directories and other files are left
/// out. The paths come sorted by their bytes, whatever the locale. Empty
/// when nothing matches (ThrowNoLogMatches gives the error). Throws
/// std::bad_alloc when the matching runs out of memory.
LogFiles FindActivityLogs(const std::string& path);

/// The directories a pattern of node logs has its logs in, or would have
/// new ones appear in: its directory part (files::DirectoryPart), matched like
/// the pattern where it holds a wildcard, each one that is a directory
/// after its links. Sorted by their bytes; empty when none exists. Throws
/// std::bad_alloc when the matching runs out of memory.
std::vector<std::string> PatternDirectories(const std::string& pattern);

/// Throws what OpenForReading throws for a log that does not exist:
/// RunError(kFileNotFound), `cannot open activity log "<pattern>": No such
/// file or directory`, with its hint for a path that looks like a DOS path;
/// or, when the pattern matches a file once case is ignored, the error of
/// ThrowIfLogInOtherCase.
[[noreturn]] void ThrowNoLogMatches(const std::string& pattern);

/// For a log path (or, with `pattern`, a pattern) under which no log is
/// found: `"<file>" is there (Linux names are case-sensitive)` when the
/// path names a file once the case of a to z is ignored in each of its
/// names (files::FindPathInOtherCase), else empty.
std::optional<std::string> LogInOtherCase(const std::string& path, bool pattern);

/// Throws RunError(kFileNotFound), `activity log "<path>" not found;
/// "<file>" is there (Linux names are case-sensitive)`, when LogInOtherCase
/// finds a file; else returns.
void ThrowIfLogInOtherCase(const std::string& path, bool pattern);

}  // namespace vh::board
