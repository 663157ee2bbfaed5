#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace vh::files {

/// The path made absolute against the working directory and normalised,
/// links kept, for telling the sysop where a file is; as it stands when the
/// working directory cannot be told.
std::string AbsolutePath(const std::string& path);
/// The directory part of a path: up to its last "/" ("/" for a name at the
/// root), "." when it has none.
std::string DirectoryPart(const std::string& path);
/// `role "path"`, the way error messages name a file.
std::string QuotedFileName(std::string_view role, const std::string& path);
/// What a file that is not a regular one is, for messages: "a FIFO", "a
/// character device", "a block device", "a socket", "a directory", else "a
/// special file".
std::string_view SpecialFileKind(mode_t mode);

}  // namespace vh::files
