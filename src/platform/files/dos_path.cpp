/*
 * Judges a path by its text alone, without a look at the disk: "c:x" matches, "1:x" does not.
 */
#include "platform/files/dos_path.h"

namespace vh::files {

bool LooksLikeDosPath(std::string_view path) {
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive || path.find('\\') != std::string_view::npos;
}

}  // namespace vh::files
