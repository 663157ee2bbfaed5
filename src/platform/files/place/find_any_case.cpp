#include "platform/files/place/find_any_case.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/text/byte_text.h"

namespace vh::files {

namespace {

// The most directories FindPathInOtherCase reads for one path.
constexpr int kMostDirectoriesRead = 256;

bool HoldsWildcard(std::string_view name) {
  return name.find_first_of("*?[") != std::string_view::npos;
}

// A walk down the names of a path, trying at each name every entry of the
// directory it could mean.
class CaseWalk {
 public:
  CaseWalk(const std::string& path, PathNames names) : wildcards_(names == PathNames::kWildcards) {
    std::size_t start = 0;
    for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos;
         start = slash + 1) {
      names_.push_back(path.substr(start, slash - start));
    }
    names_.push_back(path.substr(start));
  }

  // The first file found from names_[index] on, below `prefix` (the names
  // before it as found, joined by "/").
  std::optional<std::string> From(const std::string& prefix, std::size_t index) {
    if (index == names_.size()) {
      return Usable(prefix) ? std::optional<std::string>(prefix) : std::nullopt;
    }
    const std::string& name = names_[index];
    const auto below = [&](const std::string& found) {
      return index == 0 ? found : prefix + "/" + found;
    };
    if (name.empty() || name == "." || name == "..") {
      return From(below(name), index + 1);
    }
    // The directory the name is looked up in: the working directory for the
    // first name of a relative path, the root after the empty first name of
    // an absolute one.
    const std::string dir = index == 0 ? "." : (prefix.empty() ? "/" : prefix);
    for (const std::string& entry : Matches(dir, name)) {
      if (auto found = From(below(entry), index + 1)) {
        return found;
      }
    }
    return std::nullopt;
  }

 private:
  bool Usable(const std::string& path) const {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (!wildcards_ || S_ISREG(info.st_mode));
  }

  // The entries of dir that name could mean, in the order of their bytes.
  std::vector<std::string> Matches(const std::string& dir, const std::string& name) {
    std::vector<std::string> found;
    const bool wildcard = wildcards_ && HoldsWildcard(name);
    if (directories_left_ == 0) {
      return found;
    }
    --directories_left_;
    DIR* directory = ::opendir(dir.c_str());
    if (directory == nullptr) {
      return found;
    }
    const std::string upper_name = str::UpperCaseAscii(name);
    while (const dirent* entry = ::readdir(directory)) {
      const std::string_view entry_name(entry->d_name);
      if (entry_name == "." || entry_name == "..") {
        continue;
      }
      const bool match = wildcard ? ::fnmatch(name.c_str(), entry->d_name,
                                              FNM_NOESCAPE | FNM_PERIOD | FNM_CASEFOLD) == 0
                                  : str::UpperCaseAscii(entry_name) == upper_name;
      if (match) {
        found.emplace_back(entry_name);
      }
    }
    ::closedir(directory);
    std::sort(found.begin(), found.end());
    return found;
  }

  bool wildcards_;
  std::vector<std::string> names_;
  int directories_left_ = kMostDirectoriesRead;
};

}  // namespace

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

std::optional<std::string> FindPathInOtherCase(const std::string& path, PathNames names) {
  if (path.empty()) {
    return std::nullopt;
  }
  std::optional<std::string> found = CaseWalk(path, names).From("", 0);
  // What the path names as it stands is no other case (a race with the
  // board, or a dangling link).
  const bool as_it_stands = found && (names == PathNames::kWildcards
                                          ? ::fnmatch(path.c_str(), found->c_str(),
                                                      FNM_NOESCAPE | FNM_PATHNAME | FNM_PERIOD) == 0
                                          : *found == path);
  return as_it_stands ? std::nullopt : found;
}

}  // namespace vh::files
