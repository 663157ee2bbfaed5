/*
 * Finds out whether a test can run a program as nobody on a directory, and words the reason when
 * it cannot. After the check for root it walks from the directory up to the root and stops at the
 * first one that bars nobody.
 */
#include "support/as_nobody.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace vh::testing {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// True when nobody (in no group but nogroup) may search the directory.
bool NobodyMaySearch(const struct stat& info) {
  // Only the first class that fits counts, as in the kernel: a directory owned by nobody with mode
  // 0077 is closed to it, although others may enter.
  if (info.st_uid == kNobody) {
    return (info.st_mode & S_IXUSR) != 0;
  }
  if (info.st_gid == kNogroup) {
    return (info.st_mode & S_IXGRP) != 0;
  }
  return (info.st_mode & S_IXOTH) != 0;
}

std::string OwnerName(uid_t uid) {
  const passwd* user = ::getpwuid(uid);
  return user != nullptr ? user->pw_name : "uid " + std::to_string(uid);
}

}  // namespace

std::string WhyNotAsNobody(const std::string& dir) {
  if (::geteuid() != 0) {
    return "runs the program as the user nobody, which needs root (setpriv); run the tests as "
           "root to include it";
  }
  std::error_code error;
  std::filesystem::path at = std::filesystem::absolute(dir, error);
  for (; !at.empty(); at = at.parent_path()) {
    struct stat info {};
    if (::stat(at.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && !NobodyMaySearch(info)) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
      return "runs the program as the user nobody, who cannot reach " + dir + ": " + at.string() +
             " is mode " + mode + ", owned by " + OwnerName(info.st_uid) +
             "; set TMPDIR to a directory every user may enter (such as /tmp) to include it";
    }
    // The parent of the root is the root itself, so without this the loop would not end.
    if (at == at.root_path()) {
      break;
    }
  }
  return "";
}

}  // namespace vh::testing
