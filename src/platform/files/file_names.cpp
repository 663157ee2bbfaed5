/*
 * Words paths for messages; the file itself need not exist.
 */
#include "platform/files/file_names.h"

#include <filesystem>
#include <system_error>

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
  // Normalising "/srv/bbs/." leaves "/srv/bbs/", so the slash is cut; the size test keeps the root
  // "/" from becoming empty.
  if (normal.size() > 1 && normal.back() == '/') {
    normal.pop_back();  // "/srv/bbs/." is /srv/bbs
  }
  return normal;
}

std::string QuotedFileName(std::string_view role, const std::string& path) {
  return std::string(role) + " \"" + path + "\"";
}

}  // namespace vh::files
