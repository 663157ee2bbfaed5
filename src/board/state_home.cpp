/*
 * Chooses the directory where the state of read logs is kept, derives a state file's name from its
 * log's path, and reads and replaces such files. The directory comes from the environment by way
 * of FindStateHome, and the name from StateFileName; a caller passes both to ReadStateFile or
 * WriteStateFile. These two open the directory first, judge it with DirectoryRefusal, and then
 * work relative to that descriptor, so the directory that was checked is also the one used.
 * Failures come back as error numbers or as text for the sysop.
 */
#include "board/state_home.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "board/log_state.h"
#include "platform/files/place/unique_fd.h"
#include "platform/files/writing/replacement_file.h"
#include "platform/files/writing/write_all.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace vh::board {
namespace {

constexpr const char* kProgramDir = "vespholo";
constexpr std::size_t kMaxNameStem = 40;

bool Set(const char* value) {
  return value != nullptr && *value != '\0';
}

// Trailing slashes are dropped so that exactly one separates the parts, but a lone root is kept:
// "/home/a//" and "x" give "/home/a/x", while "/" and "x" give "/x".
std::string Joined(std::string dir, std::string_view name) {
  while (dir.size() > 1 && dir.back() == '/') {
    dir.pop_back();
  }
  return dir + (dir == "/" ? "" : "/") + std::string(name);
}

// Why a directory is no place to trust or keep a state in, else empty:
// anyone else who may write in it could plant a state there.
std::string DirectoryRefusal(const struct stat& info) {
  if (!S_ISDIR(info.st_mode)) {
    return "it is not a directory";
  }
  // Root is accepted as an owner beside the effective user, since it can write anywhere whatever
  // the owner is.
  if (info.st_uid != ::geteuid() && info.st_uid != 0) {
    return "it is owned by uid " + std::to_string(info.st_uid) + ", not this user";
  }
  // The sticky bit makes no difference here: a directory of mode 1777, such as /tmp usually is, is
  // refused too.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return "its group or others may write in it";
  }
  return {};
}

std::string Errno(int error) {
  return std::strerror(error);
}

// Makes dir and the directories above it that are missing, each 0700.
int MakeDirectories(const std::string& dir) {
  // The full path is tried first, so a directory that exists costs one call. EEXIST also comes
  // back when the name is a plain file; WriteStateFile then fails on its O_DIRECTORY open.
  if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) {
    return 0;
  }
  if (errno != ENOENT) {
    return errno;
  }
  const std::size_t slash = dir.find_last_of('/');
  // Ends the recursion: with no slash, or only the root's, no parent is left to make.
  if (slash == std::string::npos || slash == 0) {
    return ENOENT;
  }
  // With only "/h" present, "/h/.local/state" fails with ENOENT, the call for "/h/.local" makes
  // that one, and the mkdir below then makes "state".
  if (const int error = MakeDirectories(dir.substr(0, slash)); error != 0) {
    return error;
  }
  // EEXIST counts as success here as well, since another run may have made the directory in the
  // meantime.
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

}  // namespace

std::optional<StateHome> FindStateHome(const char* state_directory,
                                       const char* xdg_state_home,
                                       const char* home) {
  if (Set(state_directory)) {
    std::string first(state_directory);
    // "/var/lib/a:/var/lib/b" gives "/var/lib/a"; without a colon, find returns npos and the whole
    // value stays.
    first = first.substr(0, first.find(':'));
    if (first.starts_with('/')) {
      return StateHome{.dir = first, .whence = "$STATE_DIRECTORY"};
    }
    // A relative value here ends the search, whereas a relative XDG_STATE_HOME falls through to
    // the home directory.
    return std::nullopt;
  }
  // A relative XDG_STATE_HOME is to be ignored.
  if (Set(xdg_state_home) && xdg_state_home[0] == '/') {
    return StateHome{.dir = Joined(xdg_state_home, kProgramDir), .whence = "$XDG_STATE_HOME"};
  }
  if (Set(home) && home[0] == '/') {
    return StateHome{.dir = Joined(Joined(home, ".local/state"), kProgramDir),
                     .whence = "the home directory"};
  }
  return std::nullopt;
}

std::optional<StateHome> StateHomeOfEnvironment() {
  const char* home = std::getenv("HOME");
  if (!Set(home)) {
    if (const struct passwd* user = ::getpwuid(::geteuid())) {
      // pw_dir points into storage that a later getpw call may overwrite; FindStateHome copies it
      // into a string before that can matter.
      home = user->pw_dir;
    }
  }
  return FindStateHome(std::getenv("STATE_DIRECTORY"), std::getenv("XDG_STATE_HOME"), home);
}

std::string StateHomeWritable(const std::string& dir) {
  const char* const whole = ": each run reads the logs whole";
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0) {
    // The nearest directory above it that exists is where it would be made.
    std::string above = dir;
    // errno is that of the latest failed stat. Any error but ENOENT ends the climb and is the one
    // reported below.
    while (errno == ENOENT && above.size() > 1) {
      // The lower bound of 1 keeps the root: "/a" has its slash at 0 and becomes "/", not an empty
      // string.
      above = above.substr(0, std::max<std::size_t>(above.find_last_of('/'), 1));
      if (::stat(above.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode) &&
            ::faccessat(AT_FDCWD, above.c_str(), W_OK | X_OK, AT_EACCESS) == 0) {
          return "it does not exist yet; the first run makes it";
        }
        return "it does not exist, and this user may not make it in " + above + whole;
      }
    }
    return "it cannot be used: " + Errno(errno) + whole;
  }
  // ReadStateFile and WriteStateFile apply the same test, so this answer agrees with what they
  // will do.
  if (const std::string why = DirectoryRefusal(info); !why.empty()) {
    return "but no state is kept there, since " + why + whole;
  }
  // AT_EACCESS asks for the effective ids, which the later open and rename go by, where plain
  // access would use the real ones.
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return "but this user may not write in it" + std::string(whole);
  }
  return "this user may write in it";
}

std::string StateFileName(std::string_view log_path) {
  const std::size_t slash = log_path.find_last_of('/');
  const std::string_view file =
      slash == std::string_view::npos ? log_path : log_path.substr(slash + 1);
  std::string stem;
  // Works byte by byte, so a UTF-8 letter of two bytes becomes two underscores; "/bbs/my log.txt"
  // gives the stem "my_log.txt".
  for (const char c : file.substr(0, kMaxNameStem)) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    stem += plain ? c : '_';
  }
  // Keeps the file from being hidden or nameless: ".chat" becomes "log.chat", and a path ending in
  // a slash gives "log".
  if (stem.empty() || stem[0] == '.') {
    stem.insert(0, "log");
  }
  // Sixteen hex digits and the closing NUL. The hash covers the path's bytes, so logs of the same
  // name in different directories get different files, and so do two spellings of one path.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(XXH3_64bits(log_path.data(), log_path.size())));
  return stem + "-" + hash + ".state";
}

StateFileBytes ReadStateFile(const std::string& dir, const std::string& name) {
  const auto refused = [](std::string why) {
    return StateFileBytes{.bytes = std::nullopt, .why_not = std::move(why), .missing = false};
  };
  const files::UniqueFd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat info {};
  if (!dir_fd.valid()) {
    const int error = errno;
    if (error == ENOENT) {
      return {.bytes = std::nullopt, .why_not = "there is none yet", .missing = true};
    }
    return refused("its directory cannot be opened: " + Errno(error));
  }
  if (::fstat(dir_fd.get(), &info) != 0) {
    return refused("its directory cannot be looked at: " + Errno(errno));
  }
  if (const std::string why = DirectoryRefusal(info); !why.empty()) {
    return refused("it is not read, since its directory is not this user's own: " + why);
  }
  // O_NOFOLLOW makes a symbolic link fail with ELOOP, and O_NONBLOCK keeps the open from waiting
  // for a writer on a FIFO, which the S_ISREG test then turns away.
  const files::UniqueFd fd(
      ::openat(dir_fd.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    const int error = errno;
    if (error == ENOENT) {
      return {.bytes = std::nullopt, .why_not = "there is none yet", .missing = true};
    }
    return refused(error == ELOOP ? "it is a symbolic link"
                                  : "it cannot be opened: " + Errno(error));
  }
  if (::fstat(fd.get(), &info) != 0) {
    return refused("it cannot be looked at: " + Errno(errno));
  }
  if (!S_ISREG(info.st_mode)) {
    return refused("it is not a regular file");
  }
  // Stricter than for the directory: a file owned by root is refused unless the run is root's own.
  if (info.st_uid != ::geteuid()) {
    return refused("it is owned by uid " + std::to_string(info.st_uid) + ", not this user");
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return refused("its group or others may write it");
  }
  if (static_cast<std::uint64_t>(info.st_size) > kMaxStateBytes) {
    return refused("it is larger than a state file can be");
  }
  // Room for the file as it stands and a byte more, to see one that grew
  // (past the bound: one byte past it is enough to tell).
  std::string bytes(
      std::min<std::size_t>(static_cast<std::size_t>(info.st_size) + 1, kMaxStateBytes + 1), '\0');
  std::size_t done = 0;
  // A read may return less than asked for, so it goes on until end of file or a full buffer.
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return refused("it cannot be read: " + Errno(errno));
    }
    if (got == 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  // Reached only when the file stood exactly at the bound at fstat and has grown since, as just
  // then the buffer has a byte past it.
  if (done > kMaxStateBytes) {
    return refused("it is larger than a state file can be");
  }
  // Cuts off the zero bytes left over from the buffer's making.
  bytes.resize(done);
  return {.bytes = std::move(bytes), .why_not = {}, .missing = false};
}

std::optional<std::string> WriteStateFile(const std::string& dir,
                                          const std::string& name,
                                          std::string_view bytes) {
  if (const int error = MakeDirectories(dir); error != 0) {
    return "cannot make " + dir + ": " + Errno(error);
  }
  const files::UniqueFd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat info {};
  if (!dir_fd.valid() || ::fstat(dir_fd.get(), &info) != 0) {
    return "cannot open " + dir + ": " + Errno(errno);
  }
  if (const std::string why = DirectoryRefusal(info); !why.empty()) {
    return "will not keep a state in " + dir + ": " + why;
  }
  files::ReplacementFile file;
  if (const int error = file.Open(files::RealReplaceDisk(), dir_fd.get(), name, true); error != 0) {
    return "cannot write in " + dir + ": " + Errno(error);
  }
  const bool named = !file.unnamed();
  // All bytes are written before the old file is touched, so a failure here, such as a full disk,
  // leaves the previous state standing.
  if (const int error = files::WriteAll(file.fd(), bytes, files::OnSignal::kWriteOn); error != 0) {
    return "cannot write in " + dir + ": " + Errno(error);
  }
  // The old file goes first: renamed over, ext4 starts the new one's
  // writeback at once (0.6-0.7 ms a run, ten times the rest of the
  // write). A run that looks meanwhile finds no state and reads the whole
  // log; none finds half of one.
  ::unlinkat(dir_fd.get(), name.c_str(), 0);
  // The old file has been unlinked by now, so a failure at this step costs the next run a full
  // read of the log.
  if (const int error = file.Install(); error != 0) {
    return "cannot write in " + dir + ": " + Errno(error);
  }
  if (named) {
    files::RemoveStaleTemporaries(dir_fd.get(), name);  // what runs killed while writing left
  }
  return std::nullopt;
}

}  // namespace vh::board
