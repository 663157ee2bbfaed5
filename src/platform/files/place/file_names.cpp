/*
 * Takes paths apart and words them, and file types, for messages. Only AbsolutePath needs more
 * than its arguments: it asks for the working directory.
 */
#include "platform/files/place/file_names.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/text/phrases.h"

namespace vh::files {

std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  if (path.empty()) {
    return path;
  }
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  if (error) {
    return path;
  }
  std::string normal = full.lexically_normal().string();
  // The size test keeps the root "/" from being cut to nothing.
  if (normal.size() > 1 && normal.back() == '/') {
    normal.pop_back();  // "/srv/bbs/." is /srv/bbs
  }
  return normal;
}

std::string DirectoryPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  // "/a" has its slash at 0, where substr would give an empty string; "a/b/c" gives "a/b".
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string QuotedFileName(std::string_view role, const std::string& path) {
  return std::string(role) + " " + Quote(path);
}

// A regular file's mode would also fall through to "a special file", so callers must rule that out
// first.
std::string_view SpecialFileKind(mode_t mode) {
  if (S_ISFIFO(mode)) {
    return "a FIFO";
  }
  if (S_ISCHR(mode)) {
    return "a character device";
  }
  if (S_ISBLK(mode)) {
    return "a block device";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  if (S_ISDIR(mode)) {
    return "a directory";
  }
  return "a special file";
}

}  // namespace vh::files
