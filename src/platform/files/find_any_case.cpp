#include "platform/files/find_any_case.h"

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/text/byte_text.h"

namespace vh::files {

std::string FindFileAnyCase(const std::string& dir, std::string_view name) {
  const std::string exact = (std::filesystem::path(dir) / name).string();
  struct stat info {};
  if (lstat(exact.c_str(), &info) == 0) {
    return exact;
  }
  DIR* directory = opendir(dir.empty() ? "." : dir.c_str());
  if (directory == nullptr) {
    return exact;
  }
  // Directory order is arbitrary: take the smallest matching name so the
  // same directory always gives the same file.
  const std::string upper_name = str::UpperCaseAscii(name);
  std::string best;
  while (const dirent* entry = readdir(directory)) {
    const std::string_view entry_name(entry->d_name);
    if (str::UpperCaseAscii(entry_name) == upper_name && (best.empty() || entry_name < best)) {
      best = entry_name;
    }
  }
  closedir(directory);
  return best.empty() ? exact : (std::filesystem::path(dir) / best).string();
}

}  // namespace vh::files
