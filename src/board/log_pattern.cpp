#include "board/log_pattern.h"

#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "platform/failure/run_error.h"
#include "platform/files/place/dos_path.h"
#include "platform/files/place/file_names.h"
#include "platform/files/place/find_any_case.h"

namespace vh::board {

bool HoldsWildcard(std::string_view text) {
  return text.find_first_of("*?[") != std::string_view::npos;
}

namespace {

// Every path glob(3) matches, sorted by its bytes (glob's own sort follows
// the locale); none when nothing matches or a directory cannot be read. A
// backslash stays a path character, as everywhere else in a path the sysop
// gives. Throws std::bad_alloc when the matching runs out of memory.
std::vector<std::string> Matches(const std::string& pattern, int flags) {
  glob_t found{};
  const int result = ::glob(pattern.c_str(), flags | GLOB_NOSORT | GLOB_NOESCAPE, nullptr, &found);
  struct FreeAtEnd {
    glob_t& found;
    ~FreeAtEnd() { ::globfree(&found); }
  } free_at_end{found};
  if (result == GLOB_NOSPACE) {
    throw std::bad_alloc();
  }
  std::vector<std::string> paths;
  if (result == 0) {
    paths.assign(found.gl_pathv, found.gl_pathv + found.gl_pathc);
  }
  // std::string compares its bytes as unsigned char.
  std::sort(paths.begin(), paths.end());
  return paths;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

LogFiles FindActivityLogs(const std::string& path) {
  struct stat info {};
  if (!HoldsWildcard(path) || ::lstat(path.c_str(), &info) == 0) {
    return {.paths = {path}, .pattern = false};
  }
  LogFiles logs{.paths = {}, .pattern = true};
  for (std::string& match : Matches(path, 0)) {
    if (::stat(match.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      logs.paths.push_back(std::move(match));
    }
  }
  return logs;
}

std::vector<std::string> PatternDirectories(const std::string& pattern) {
  const std::string dir = files::DirectoryPart(pattern);
  if (!HoldsWildcard(dir)) {
    return IsDirectory(dir) ? std::vector<std::string>{dir} : std::vector<std::string>{};
  }
  std::vector<std::string> dirs = Matches(dir, GLOB_ONLYDIR);
  std::erase_if(dirs, [](const std::string& match) { return !IsDirectory(match); });
  return dirs;
}

void ThrowNoLogMatches(const std::string& pattern) {
  ThrowIfLogInOtherCase(pattern, true);
  // As for one log that is not there: the sysop may have meant a file.
  std::string cause = "cannot open " + files::QuotedFileName("activity log", pattern) + ": " +
                      std::strerror(ENOENT);
  if (const auto hint = files::DosPathHint(pattern)) {
    cause += " (this " + std::string(*hint) + ")";
  }
  throw RunError(ErrorKind::kFileNotFound, cause);
}

std::optional<std::string> LogInOtherCase(const std::string& path, bool pattern) {
  const std::optional<std::string> found = files::FindPathInOtherCase(
      path, pattern ? files::PathNames::kWildcards : files::PathNames::kExact);
  if (!found) {
    return std::nullopt;
  }
  return "\"" + *found + "\" is there (Linux names are case-sensitive)";
}

void ThrowIfLogInOtherCase(const std::string& path, bool pattern) {
  if (const std::optional<std::string> note = LogInOtherCase(path, pattern)) {
    throw RunError(ErrorKind::kFileNotFound,
                   files::QuotedFileName("activity log", path) + " not found; " + *note);
  }
}

}  // namespace vh::board
