#pragma once

#include <string>

namespace vh::files {

/// Identity of a file on disk, to tell whether two paths name one file.
struct FileId {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool exists = false;
};
/// The device and inode of the file a path names (following links);
/// exists is false when it cannot be stat'ed.
FileId IdentifyFile(const std::string& path);

}  // namespace vh::files
