#pragma once

#include <string>
#include <string_view>

namespace vh::files {

/// The path made absolute against the working directory and normalised,
/// links kept, for telling the sysop where a file is; as it stands when the
/// working directory cannot be told.
std::string AbsolutePath(const std::string& path);
/// `role "path"`, the way error messages name a file.
std::string QuotedFileName(std::string_view role, const std::string& path);

}  // namespace vh::files
