#include "board/log_pattern.h"

#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/files/dos_path.h"
#include "platform/files/file_names.h"
#include "platform/files/find_any_case.h"
#include "platform/text/run_error.h"

namespace vh::board {

bool HoldsWildcard(std::string_view text) {
  return text.find_first_of("*?[") != std::string_view::npos;
}

LogFiles FindActivityLogs(const std::string& path) {
  struct stat info {};
  if (!HoldsWildcard(path) || ::lstat(path.c_str(), &info) == 0) {
    return {.paths = {path}, .pattern = false};
  }
  // A backslash stays a path character, as everywhere else in a path the
  // sysop gives; glob's own sort follows the locale, so the names are
  // sorted here.
  glob_t found{};
  const int result = ::glob(path.c_str(), GLOB_NOSORT | GLOB_NOESCAPE, nullptr, &found);
  struct FreeAtEnd {
    glob_t& found;
    ~FreeAtEnd() { ::globfree(&found); }
  } free_at_end{found};
  if (result == GLOB_NOSPACE) {
    throw std::bad_alloc();
  }
  LogFiles logs{.paths = {}, .pattern = true};
  if (result == 0) {
    for (std::size_t i = 0; i < found.gl_pathc; ++i) {
      const char* match = found.gl_pathv[i];
      if (::stat(match, &info) == 0 && S_ISREG(info.st_mode)) {
        logs.paths.emplace_back(match);
      }
    }
  }
  // std::string compares its bytes as unsigned char.
  std::sort(logs.paths.begin(), logs.paths.end());
  return logs;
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
