#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vh::files {

/// Which file on disk a path, a descriptor or a stat result names: its
/// device and inode. Two names are one file when their identities are.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

/// The identity stat(2) or fstat(2) found.
FileIdentity IdentityOf(const struct stat& info);
/// The identity of the file a path names, its links followed; none when it
/// cannot be stat'ed.
std::optional<FileIdentity> IdentifyFile(const std::string& path);
/// The identity of the file a descriptor is open on; none when fstat fails.
std::optional<FileIdentity> IdentifyOpenFile(int fd);

/// True when both are known and are the same file: the one test of
/// whether two names, descriptors or findings are one file.
bool SameFile(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b);

}  // namespace vh::files
