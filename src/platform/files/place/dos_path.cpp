/*
 * Recognises DOS paths by their text and words the hint for them. The hint is a string literal, so
 * the returned view stays valid.
 */
#include "platform/files/place/dos_path.h"

namespace vh::files {

bool LooksLikeDosPath(std::string_view path) {
  // The size test comes first, so path[1] is never read beyond a shorter path.
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive || path.find('\\') != std::string_view::npos;
}

std::optional<std::string_view> DosPathHint(std::string_view path) {
  if (!LooksLikeDosPath(path)) {
    return std::nullopt;
  }
  return "looks like a DOS path; give the Linux path of the file";
}

}  // namespace vh::files
