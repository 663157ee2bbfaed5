#pragma once

#include <string>
#include <string_view>

namespace vh::files {

/// Finds `name` in directory `dir`: the exact name if it exists, else the
/// first entry whose name matches ignoring the case of a to z. Returns the
/// path to open, or dir/name when nothing matches (so opening it fails with
/// the usual message).
std::string FindFileAnyCase(const std::string& dir, std::string_view name);

}  // namespace vh::files
