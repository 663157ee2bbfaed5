/*
 * Opens and identifies files, and writes output so that a failed run leaves the old file in place.
 * A replacing writer checks its place, opens a temporary file for it, gathers writes into blocks
 * and, on Commit, syncs, sets owner and mode, and installs the temporary over the target. A step
 * that fails discards the temporary and closes the writer to further writes. StreamWriter shares
 * the write loop and the error kinds but sends straight to its descriptor, so what it has flushed
 * cannot be taken back.
 */
#include "platform/dos/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/dos_path.h"
#include "platform/dos/process.h"
#include "platform/text/basic_text.h"
#include "platform/text/run_error.h"

namespace vh::dos {
namespace {

constexpr std::size_t kWriteBlock = 64 * 1024;

std::string Quoted(std::string_view role, const std::string& path) {
  return std::string(role) + " \"" + path + "\"";
}

// Asked only about entries that are not regular files, so a mode that fits no test still gets a
// usable name.
std::string_view KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) {
    return "a FIFO";
  }
  if (S_ISCHR(mode)) {
    return "a character device";
  }
  if (S_ISBLK(mode)) {
    return "a block device";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  return "a special file";
}

// The process's umask without changing it where the kernel reports it.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      // The kernel prints the mask in octal, so "0022" must be read in base 8 to give 18; strtoul
      // skips the TAB after the colon.
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
  }
  // umask() can be read only by setting it, so the old value is put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

ErrorKind WriteErrorKind(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return ErrorKind::kDiskFull;
    case EFBIG:
    case EIO:
      return ErrorKind::kDeviceIo;
    default:
      return ErrorKind::kPathFileAccess;
  }
}

// Writes all the bytes, going on after a signal that does not ask the
// program to stop; returns 0, or the errno of the failure.
int WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes: if 40000 of 65536 go out, the next round starts at
    // 40000 with 25536 left.
    const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (count > 0) {
      done += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      ThrowIfInterrupted();
    } else {
      // A count of 0 sets no errno, so EIO stands in for it; going on instead could loop for ever.
      return count == 0 ? EIO : errno;
    }
  }
  return 0;
}

[[noreturn]] void ThrowWriteError(std::string_view role, const std::string& path, int error) {
  throw RunError(WriteErrorKind(error),
                 "cannot write " + Quoted(role, path) + ": " + std::strerror(error));
}

// The place a writer on path may replace, or what stops it: no name, a link
// that is not followed, a directory or special file, a step that failed.
WritePlace PlaceOrThrow(WritePlaceResult located, const std::string& path, std::string_view role) {
  // Tested first because callers hand over an empty result for an empty path, which holds no cause
  // to report.
  if (path.empty()) {
    throw RunError(ErrorKind::kFileNotFound,
                   "cannot write " + Quoted(role, path) + ": no file name given");
  }
  if (const std::string refusal = ReplaceRefusal(located); !refusal.empty()) {
    throw RunError(ErrorKind::kPathFileAccess,
                   "cannot write " + Quoted(role, path) + ": " + refusal);
  }
  if (!located.place) {
    ThrowWriteError(role, path, located.error);
  }
  return std::move(*located.place);
}

}  // namespace

std::unique_ptr<TextReader> OpenForReading(const std::string& path, std::string_view role) {
  const int fd = OpenReadableFile(path, role);
  return std::make_unique<TextReader>(std::make_unique<FdSource>(fd, true, Quoted(role, path)));
}

std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  if (path.empty()) {
    return path;
  }
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  if (error) {
    return path;
  }
  // Normalising works on the text alone and follows no link: "/srv/a/../b" becomes "/srv/b" even
  // where a is a link elsewhere.
  std::string normal = full.lexically_normal().string();
  // The size test keeps the root "/" from becoming an empty path.
  if (normal.size() > 1 && normal.back() == '/') {
    normal.pop_back();  // "/srv/bbs/." is /srv/bbs
  }
  return normal;
}

std::string QuotedFileName(std::string_view role, const std::string& path) {
  return Quoted(role, path);
}

int OpenReadableFile(const std::string& path, std::string_view role) {
  if (path.empty()) {
    throw RunError(ErrorKind::kFileNotFound,
                   "cannot open " + Quoted(role, path) + ": no file name given");
  }
  auto fail = [&](ErrorKind kind, int error) {
    std::string cause = "cannot open " + Quoted(role, path) + ": " + std::strerror(error);
    if (LooksLikeDosPath(path)) {
      cause += " (this looks like a DOS path; give the Linux path of the file)";
    }
    throw RunError(kind, cause);
  };
  int fd = -1;
  do {
    // Opening a FIFO waits for its writer; a signal that asks us to stop
    // ends the wait as an interruption, not as a file that cannot be opened.
    ThrowIfInterrupted();
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    // A missing directory on the way gives ENOENT too, so it counts as file not found.
    fail(error == ENOENT ? ErrorKind::kFileNotFound : ErrorKind::kPathFileAccess, error);
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    close(fd);
    fail(ErrorKind::kPathFileAccess, error);
  }
  // Only a hint for read-ahead. The result is ignored because reading works without it, and on a
  // FIFO the call fails.
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd;
}

FileId IdentifyFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    // Failed lookups all have device 0 and inode 0, so a caller must test exists before taking two
    // equal pairs for one file.
    return FileId{};
  }
  return FileId{static_cast<unsigned long long>(info.st_dev),
                static_cast<unsigned long long>(info.st_ino), true};
}

void ByteSink::WriteLine(std::string_view bytes) {
  Write(bytes);
  Write("\r\n");
}

std::string ReplaceRefusal(const WritePlaceResult& result) {
  if (!result.refusal.empty()) {
    return result.refusal;
  }
  // Only the reasons that rule out replacing are answered here. Other errors fall through to the
  // empty string, and PlaceOrThrow then reports them from result.error.
  if (result.error == EISDIR) {
    return std::strerror(EISDIR);
  }
  if (result.place && result.place->exists && !S_ISREG(result.place->info.st_mode)) {
    return "it is " + std::string(KindOf(result.place->info.st_mode)) + ", not a regular file";
  }
  return {};
}

ReplacingWriter::ReplacingWriter(const std::string& path, std::string_view role,
                                 const ReplaceOptions& options)
    : ReplacingWriter(path.empty() ? WritePlaceResult{} : LocateWritePlace(path), path, role,
                      options) {}

ReplacingWriter::ReplacingWriter(WritePlaceResult located, const std::string& path,
                                 std::string_view role, const ReplaceOptions& options)
    : path_(path), role_(role), place_(PlaceOrThrow(std::move(located), path, role)) {
  // Leftovers go before this writer's own temporary exists, so the sweep cannot meet it.
  RemoveStaleTemporaries(place_.dir.get(), place_.name);
  if (const int error = temp_.Open(place_.dir.get(), place_.name, options.unnamed_temporary);
      error != 0) {
    // The destructor does not run for a constructor that throws, so Fail has to discard the
    // temporary itself.
    Fail(error);
  }
  open_ = true;
  buffer_.reserve(kWriteBlock);
}

ReplacingWriter::~ReplacingWriter() {
  Abort();
}

void ReplacingWriter::Fail(int error) {
  Abort();
  ThrowWriteError(role_, path_, error);
}

void ReplacingWriter::Abort() noexcept {
  open_ = false;
  temp_.Discard();
}

void ReplacingWriter::Write(std::string_view bytes) {
  if (!open_) {
    throw RunError(ErrorKind::kBadFileMode, Quoted(role_, path_) + " is not open for writing");
  }
  buffer_.append(bytes);
  // Bytes are never split to fit a block: 65000 buffered and 5000 more make 70000, all written by
  // one flush.
  if (buffer_.size() >= kWriteBlock) {
    FlushBuffer();
  }
}

void ReplacingWriter::FlushBuffer() {
  int error = 0;
  try {
    // A stop request is noticed here even when no write is cut short. It can also be thrown from
    // inside WriteAll, and both ways the temporary is discarded before the exception goes on.
    ThrowIfInterrupted();
    error = WriteAll(temp_.fd(), buffer_);
  } catch (...) {
    Abort();
    throw;
  }
  if (error != 0) {
    Fail(error);
  }
  buffer_.clear();
}

void ReplacingWriter::Commit() {
  if (!open_) {
    throw RunError(ErrorKind::kBadFileMode, Quoted(role_, path_) + " is not open for writing");
  }
  FlushBuffer();
  const int fd = temp_.fd();
  // The bulletin is what callers see next: get it onto the disk before the
  // old one goes (one fsync a run). File systems that cannot sync say EINVAL.
  if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    Fail(errno);
  }
  // The entry as it is now, never through a link: whatever is there is
  // what the rename replaces.
  struct stat old_file {};
  if (fstatat(place_.dir.get(), place_.name.c_str(), &old_file, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(old_file.st_mode)) {
    // Owner first: changing it clears set-id bits that fchmod then restores.
    if (fchown(fd, old_file.st_uid, old_file.st_gid) != 0 && errno != EPERM) {
      Fail(errno);
    }
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
    if (fchmod(fd, old_file.st_mode & 07777) != 0) {
      Fail(errno);
    }
  } else if (fchmod(fd, 0666 & ~CurrentUmask()) != 0) {
    Fail(errno);
  }
  if (const int error = temp_.Install(); error != 0) {
    Fail(error);
  }
  open_ = false;
}

std::string ReplacementTarget(const std::string& path) {
  WritePlaceResult located = LocateWritePlace(path);
  if (!located.place || !located.place->dir.valid()) {
    return path;
  }
  // The kernel's link for the open directory gives its path with links already resolved, so only
  // the entry's name has to be added.
  std::error_code error;
  const auto dir = std::filesystem::read_symlink(
      "/proc/self/fd/" + std::to_string(located.place->dir.get()), error);
  return error ? path : (dir / located.place->name).string();
}

void CheckReplaceable(const std::string& path, std::string_view role) {
  const WritePlace place = PlaceOrThrow(path.empty() ? WritePlaceResult{} : LocateWritePlace(path),
                                        path, role);
  // What making the temporary file there would meet.
  if (place.dir.valid() && faccessat(place.dir.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
    ThrowWriteError(role, path, errno);
  }
}

std::string FindFileAnyCase(const std::string& dir, std::string_view name) {
  const std::string prefix = dir.empty() ? "" : (dir.back() == '/' ? dir : dir + "/");
  const std::string exact = prefix + std::string(name);
  struct stat info {};
  // lstat lets a dangling link count as the exact name, so no other spelling is chosen in its
  // place.
  if (lstat(exact.c_str(), &info) == 0) {
    return exact;
  }
  DIR* directory = opendir(dir.empty() ? "." : dir.c_str());
  if (directory == nullptr) {
    return exact;
  }
  // Directory order is arbitrary: take the smallest matching name so the
  // same directory always gives the same file.
  const std::string upper_name = str::UCase(name);
  std::string best;
  while (const dirent* entry = readdir(directory)) {
    const std::string_view entry_name(entry->d_name);
    // For "USER.LOG" with entries "user.log" and "User.log", "User.log" wins, as capitals sort
    // before small letters. best holds a copy, since readdir may reuse the entry.
    if (str::UCase(entry_name) == upper_name && (best.empty() || entry_name < best)) {
      best = entry_name;
    }
  }
  closedir(directory);
  return best.empty() ? exact : prefix + best;
}

void StreamWriter::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kWriteBlock) {
    Flush();
  }
}

void StreamWriter::Commit() {
  Flush();
}

void StreamWriter::Flush() {
  ThrowIfInterrupted();
  const int error = WriteAll(fd_, buffer_);
  // Cleared before the error is looked at, so a block that failed is not sent again by a later
  // flush.
  buffer_.clear();
  if (error == EPIPE) {
    throw BrokenPipe{};
  }
  if (error != 0) {
    throw RunError(WriteErrorKind(error), "cannot write " + role_ + ": " + std::strerror(error));
  }
}

}  // namespace vh::dos
