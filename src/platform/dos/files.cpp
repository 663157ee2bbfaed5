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

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path finally names: links followed, also a dangling link (the
// path its last link points to, so the file is created there).
std::string ResolveLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      return current;
    }
    if (char* resolved = realpath(current.c_str(), nullptr)) {
      std::string result(resolved);
      std::free(resolved);
      return result;
    }
    std::vector<char> link(PATH_MAX + 1);
    const ssize_t length = readlink(current.c_str(), link.data(), link.size() - 1);
    if (length < 0) {
      return current;
    }
    std::string next(link.data(), static_cast<std::size_t>(length));
    current = next.front() == '/' ? next : DirectoryOf(current) + "/" + next;
  }
  return current;
}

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
    const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (count > 0) {
      done += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      ThrowIfInterrupted();
    } else {
      return count == 0 ? EIO : errno;
    }
  }
  return 0;
}

[[noreturn]] void ThrowWriteError(std::string_view role, const std::string& path, int error) {
  throw RunError(WriteErrorKind(error),
                 "cannot write " + Quoted(role, path) + ": " + std::strerror(error));
}

// The file a writer on path replaces, once it is clear one may be made
// there at all: a name is given and it names no directory.
std::string CheckedTarget(const std::string& path, std::string_view role) {
  if (path.empty()) {
    throw RunError(ErrorKind::kFileNotFound,
                   "cannot write " + Quoted(role, path) + ": no file name given");
  }
  std::string target = ResolveLinks(path);
  struct stat info {};
  if (stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    ThrowWriteError(role, path, EISDIR);
  }
  return target;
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
  std::string normal = full.lexically_normal().string();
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
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    fail(error == ENOENT ? ErrorKind::kFileNotFound : ErrorKind::kPathFileAccess, error);
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    close(fd);
    fail(ErrorKind::kPathFileAccess, error);
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd;
}

FileId IdentifyFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    return FileId{};
  }
  return FileId{static_cast<unsigned long long>(info.st_dev),
                static_cast<unsigned long long>(info.st_ino), true};
}

void ByteSink::WriteLine(std::string_view bytes) {
  Write(bytes);
  Write("\r\n");
}

std::string ReplacementTarget(const std::string& path) {
  return ResolveLinks(path);
}

void CheckReplaceable(const std::string& path, std::string_view role) {
  const std::string target = CheckedTarget(path, role);
  // What creating the temporary file there would meet.
  if (faccessat(AT_FDCWD, DirectoryOf(target).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    ThrowWriteError(role, path, errno);
  }
}

ReplacingWriter::ReplacingWriter(const std::string& path, std::string_view role)
    : path_(path), target_(CheckedTarget(path, role)), role_(role) {
  std::string name = DirectoryOf(target_) + "/." + BaseNameOf(target_) + ".XXXXXX";
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    Fail(errno);
  }
  temp_path_ = name;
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
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (!temp_path_.empty()) {
    unlink(temp_path_.c_str());
    temp_path_.clear();
  }
}

void ReplacingWriter::Write(std::string_view bytes) {
  if (fd_ < 0) {
    throw RunError(ErrorKind::kBadFileMode, Quoted(role_, path_) + " is not open for writing");
  }
  buffer_.append(bytes);
  if (buffer_.size() >= kWriteBlock) {
    FlushBuffer();
  }
}

void ReplacingWriter::FlushBuffer() {
  int error = 0;
  try {
    ThrowIfInterrupted();
    error = WriteAll(fd_, buffer_);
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
  if (fd_ < 0) {
    throw RunError(ErrorKind::kBadFileMode, Quoted(role_, path_) + " is not open for writing");
  }
  FlushBuffer();
  // The bulletin is what callers see next: get it onto the disk before the
  // old one goes (one fsync a run). File systems that cannot sync say EINVAL.
  if (fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
    Fail(errno);
  }
  struct stat old_file {};
  if (stat(target_.c_str(), &old_file) == 0) {
    // Owner first: changing it clears set-id bits that fchmod then restores.
    if (fchown(fd_, old_file.st_uid, old_file.st_gid) != 0 && errno != EPERM) {
      Fail(errno);
    }
    if (fchmod(fd_, old_file.st_mode & 07777) != 0) {
      Fail(errno);
    }
  } else if (fchmod(fd_, 0666 & ~CurrentUmask()) != 0) {
    Fail(errno);
  }
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) {
    Fail(errno);
  }
  if (rename(temp_path_.c_str(), target_.c_str()) != 0) {
    Fail(errno);
  }
  temp_path_.clear();
}

std::string FindFileAnyCase(const std::string& dir, std::string_view name) {
  const std::string prefix = dir.empty() ? "" : (dir.back() == '/' ? dir : dir + "/");
  const std::string exact = prefix + std::string(name);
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
  const std::string upper_name = str::UCase(name);
  std::string best;
  while (const dirent* entry = readdir(directory)) {
    const std::string_view entry_name(entry->d_name);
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
  buffer_.clear();
  if (error == EPIPE) {
    throw BrokenPipe{};
  }
  if (error != 0) {
    throw RunError(WriteErrorKind(error), "cannot write " + role_ + ": " + std::strerror(error));
  }
}

}  // namespace vh::dos
