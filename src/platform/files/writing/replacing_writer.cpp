#include "platform/files/writing/replacing_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/failure/run_error.h"
#include "platform/files/place/file_identity.h"
#include "platform/files/place/file_names.h"
#include "platform/files/writing/write_all.h"
#include "platform/system/process.h"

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

// A file system that cannot sync at all says so; nothing is lost by it.
bool CannotSync(int error) {
  return error == 0 || error == EINVAL || error == EROFS;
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
  RequireOpen();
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

void ReplacingWriter::RequireOpen() const {
  if (!open_) {
    throw RunError(ErrorKind::kNotOpenForWriting,
                   QuotedFileName(role_, path_) + " is not open for writing");
  }
}

void ReplacingWriter::Ready() {
  RequireOpen();
  FlushBuffer();
  const int fd = temp_.fd();
  // The bulletin is what callers see next: get it onto the disk before the
  // old one goes (one fsync a run). File systems that cannot sync say EINVAL.
  if (const int error = disk_.Sync(fd); !CannotSync(error)) {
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
}

void ReplacingWriter::Install() {
  if (const int error = temp_.Install(); error != 0) {
    Fail(error);
  }
  open_ = false;
}

int ReplacingWriter::SyncDirectory() {
  const int error = disk_.SyncDirectory(place_.dir.get());
  return CannotSync(error) ? 0 : error;
}

void ReplacingWriter::Commit() {
  Ready();
  Install();
  // The rename is on the disk too before the run says the file is written.
  if (const int error = SyncDirectory(); error != 0) {
    ThrowWriteError(role_, path_, error);
  }
}

struct ReplacingWriter::Together {
  // Makes every file ready, each on a thread of its own: each waits for the
  // disk to hold it (its sync), and those waits need not add up. The first
  // file's error, in their order, is thrown once all are done; nothing is
  // replaced yet.
  static void ReadyAll(std::span<ReplacingWriter* const> writers) {
    std::vector<std::exception_ptr> errors(writers.size());
    const auto ready = [&](std::size_t k) {
      try {
        writers[k]->Ready();
      } catch (...) {
        errors[k] = std::current_exception();
      }
    };
    {
      std::vector<std::jthread> threads;
      for (std::size_t k = 1; k < writers.size(); ++k) {
        try {
          threads.emplace_back(ready, k);
        } catch (const std::system_error&) {
          ready(k);  // no thread to be had: this one does it
        }
      }
      if (!writers.empty()) {
        ready(0);
      }
    }
    for (const std::exception_ptr& error : errors) {
      if (error) {
        std::rethrow_exception(error);
      }
    }
  }

  // The order the files are put in place in. Every old file keeps a second
  // name until all the new ones are in place; one that cannot have it (a
  // file system without hard links) is replaced last, when there is
  // nothing after it to fail.
  static std::vector<ReplacingWriter*> InstallOrder(std::span<ReplacingWriter* const> writers) {
    std::vector<ReplacingWriter*> order;
    std::vector<ReplacingWriter*> unkept;
    for (ReplacingWriter* writer : writers) {
      const bool kept = writers.size() == 1 || writer->temp_.KeepOld() == 0;
      (kept ? order : unkept).push_back(writer);
    }
    order.insert(order.end(), unkept.begin(), unkept.end());
    return order;
  }

  // Puts the files in place in their order. When one cannot be, those
  // before it get their old files back, and the error says what could not
  // be put back.
  static void InstallAll(const std::vector<ReplacingWriter*>& order) {
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (const int error = order[k]->temp_.Install(); error != 0) {
        std::string cause = "cannot write " + QuotedFileName(order[k]->role_, order[k]->path_) +
                            ": " + std::strerror(error);
        std::string lost;
        for (std::size_t j = k; j-- > 0;) {
          if (const int undo = order[j]->temp_.PutBack(); undo != 0) {
            lost += "; " + QuotedFileName(order[j]->role_, order[j]->path_) +
                    " is written, and its old file could not be put back: " + std::strerror(undo);
          }
        }
        cause += lost.empty() ? " (nothing is replaced)" : lost;
        throw RunError(WriteErrorKind(error), cause);
      }
    }
    for (ReplacingWriter* writer : order) {
      writer->open_ = false;
      writer->temp_.DropKept();
    }
  }

  // Syncs each directory the files are in once, however many of them are
  // in it.
  static void SyncDirectories(const std::vector<ReplacingWriter*>& order) {
    std::vector<std::optional<FileIdentity>> synced;
    for (ReplacingWriter* writer : order) {
      const std::optional<FileIdentity> dir = IdentifyOpenFile(writer->place_.dir.get());
      if (std::any_of(synced.begin(), synced.end(),
                      [&](const auto& done) { return SameFile(done, dir); })) {
        continue;
      }
      synced.push_back(dir);
      if (const int error = writer->SyncDirectory(); error != 0) {
        ThrowWriteError(writer->role_, writer->path_, error);
      }
    }
  }
};

void CommitTogether(std::span<ReplacingWriter* const> writers) {
  ReplacingWriter::Together::ReadyAll(writers);
  const std::vector<ReplacingWriter*> order = ReplacingWriter::Together::InstallOrder(writers);
  ReplacingWriter::Together::InstallAll(order);
  ReplacingWriter::Together::SyncDirectories(order);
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
