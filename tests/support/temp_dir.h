#pragma once

#include <string>
#include <vector>

namespace vh::testing {

/// A fresh directory under the system's temporary directory, removed with
/// everything in it at destruction (even where a test took away its
/// permissions). Throws std::runtime_error when it cannot be made.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  /// The path of `name` in the directory.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  /// Writes bytes to a file in the directory and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

/// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);
/// True when a file (or anything, a dangling link too) exists at path.
bool Exists(const std::string& path);
/// The names in a directory, sorted.
std::vector<std::string> ListDir(const std::string& path);

}  // namespace vh::testing
