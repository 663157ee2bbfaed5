#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vh::files {

/// Finds `name` in directory `dir`: the exact name if it exists, else the
/// first entry whose name matches ignoring the case of a to z. Returns the
/// path to open, or dir/name when nothing matches (so opening it fails with
/// the usual message).
std::string FindFileAnyCase(const std::string& dir, std::string_view name);

/// How FindPathInOtherCase reads each name of a path.
enum class PathNames {
  kExact,      // every name as it stands
  kWildcards,  // a name holding "*", "?" or "[" matches as in glob(3), with a
               // backslash as an ordinary character; the file found must be
               // a regular one (after links)
};

/// For a path under which nothing is found: the first file (by the bytes
/// of its names) that the path names when the case of a to z is ignored in
/// each of its names, spelled as the path is (relative stays relative).
/// Empty when there is none, or when the path names a file as it stands.
/// Reads a bounded number of directories: a pattern of wildcards in every
/// name does not walk the whole file system.
std::optional<std::string> FindPathInOtherCase(const std::string& path, PathNames names);

}  // namespace vh::files
