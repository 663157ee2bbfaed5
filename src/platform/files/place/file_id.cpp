/*
 * Asks stat for a file's device and inode; when that fails, the default FileId comes back with
 * exists false.
 */
#include "platform/files/place/file_id.h"

#include <sys/stat.h>

namespace vh::files {

FileId IdentifyFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    return FileId{};
  }
  return FileId{static_cast<unsigned long long>(info.st_dev),
                static_cast<unsigned long long>(info.st_ino), true};
}

}  // namespace vh::files
