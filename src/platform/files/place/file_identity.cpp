/*
 * Reduces stat results to device and inode pairs and compares those, so hard links and different
 * spellings of a path count as one file.
 */
#include "platform/files/place/file_identity.h"

namespace vh::files {

FileIdentity IdentityOf(const struct stat& info) {
  return {.device = static_cast<std::uint64_t>(info.st_dev),
          .inode = static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return IdentityOf(info);
}

std::optional<FileIdentity> IdentifyOpenFile(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    return std::nullopt;
  }
  return IdentityOf(info);
}

bool SameFile(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b) {
  // Two unknown identities are not the same file, though two empty optionals would compare equal.
  return a && b && a->device == b->device && a->inode == b->inode;
}

}  // namespace vh::files
