/*
 * Gives a test a directory of its own and helpers to fill and inspect files. The constructor makes
 * the directory and the destructor deletes it, passing over file system errors because a
 * destructor must not throw.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vh::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vespholo-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so pattern is the real path only after this call.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Must come before remove_all, which cannot empty a directory its owner may not read or search.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::string path = *this / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order, so sorting makes results comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vh::testing
