#include "platform/files/writing/replacing_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/files/place/file_names.h"
#include "platform/files/writing/write_all.h"
#include "platform/system/process.h"
#include "platform/text/run_error.h"

namespace vh::files {
namespace {

// The process's umask without changing it where the kernel reports it.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
  }
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

[[noreturn]] void ThrowWriteError(std::string_view role, const std::string& path, int error) {
  throw RunError(WriteErrorKind(error),
                 "cannot write " + QuotedFileName(role, path) + ": " + std::strerror(error));
}

// The place a writer on path may replace, or what stops it: no name, a link
// that is not followed, a directory or special file, a step that failed.
FilePlace PlaceOrThrow(FilePlaceResult located, const std::string& path, std::string_view role) {
  if (path.empty()) {
    throw RunError(ErrorKind::kFileNotFound,
                   "cannot write " + QuotedFileName(role, path) + ": no file name given");
  }
  if (const std::string refusal = ReplaceRefusal(located); !refusal.empty()) {
    throw RunError(ErrorKind::kCannotAccess,
                   "cannot write " + QuotedFileName(role, path) + ": " + refusal);
  }
  if (!located.place) {
    ThrowWriteError(role, path, located.error);
  }
  return std::move(*located.place);
}

}  // namespace

std::string ReplaceRefusal(const FilePlaceResult& result) {
  if (!result.refusal.empty()) {
    return result.refusal;
  }
  if (result.error == EISDIR) {
    return std::strerror(EISDIR);
  }
  if (result.place && result.place->exists && !S_ISREG(result.place->info.st_mode)) {
    return "it is " + std::string(SpecialFileKind(result.place->info.st_mode)) +
           ", not a regular file";
  }
  return {};
}

ReplacingWriter::ReplacingWriter(const std::string& path,
                                 std::string_view role,
                                 const ReplaceOptions& options)
    : ReplacingWriter(path.empty() ? FilePlaceResult{} : LocateFile(path), path, role, options) {}

ReplacingWriter::ReplacingWriter(FilePlaceResult located,
                                 const std::string& path,
                                 std::string_view role,
                                 const ReplaceOptions& options)
    : path_(path),
      role_(role),
      disk_(options.disk != nullptr ? *options.disk : RealReplaceDisk()),
      place_(PlaceOrThrow(std::move(located), path, role)) {
  RemoveStaleTemporaries(place_.dir.get(), place_.name);
  if (const int error = temp_.Open(disk_, place_.dir.get(), place_.name, options.unnamed_temporary);
      error != 0) {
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
    throw RunError(ErrorKind::kNotOpenForWriting,
                   QuotedFileName(role_, path_) + " is not open for writing");
  }
  buffer_.append(bytes);
  if (buffer_.size() >= kWriteBlock) {
    FlushBuffer();
  }
}

void ReplacingWriter::FlushBuffer() {
  int error = 0;
  try {
    system::ThrowIfInterrupted();
    error = disk_.Write(temp_.fd(), buffer_);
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
    throw RunError(ErrorKind::kNotOpenForWriting,
                   QuotedFileName(role_, path_) + " is not open for writing");
  }
  FlushBuffer();
  const int fd = temp_.fd();
  // The bulletin is what callers see next: get it onto the disk before the
  // old one goes (one fsync a run). File systems that cannot sync say EINVAL.
  if (const int error = disk_.Sync(fd); error != 0 && error != EINVAL && error != EROFS) {
    Fail(error);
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
  FilePlaceResult located = LocateFile(path);
  if (!located.place || !located.place->dir.valid()) {
    return path;
  }
  std::error_code error;
  const auto dir = std::filesystem::read_symlink(
      "/proc/self/fd/" + std::to_string(located.place->dir.get()), error);
  return error ? path : (dir / located.place->name).string();
}

void CheckReplaceable(const std::string& path, std::string_view role) {
  const FilePlace place =
      PlaceOrThrow(path.empty() ? FilePlaceResult{} : LocateFile(path), path, role);
  // What making the temporary file there would meet.
  if (place.dir.valid() && faccessat(place.dir.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
    ThrowWriteError(role, path, errno);
  }
}

}  // namespace vh::files
