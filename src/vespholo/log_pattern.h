#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vh::app {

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

/// Throws what OpenForReading throws for a log that does not exist:
/// RunError(kFileNotFound), `cannot open activity log "<pattern>": No such
/// file or directory`, with its hint for a path that looks like a DOS path.
[[noreturn]] void ThrowNoLogMatches(const std::string& pattern);

}  // namespace vh::app
