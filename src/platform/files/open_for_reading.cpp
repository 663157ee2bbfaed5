#include "platform/files/open_for_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/dos_path.h"
#include "platform/files/file_names.h"
#include "platform/system/process.h"
#include "platform/text/run_error.h"

namespace vh::files {

std::unique_ptr<TextReader> OpenForReading(const std::string& path, std::string_view role) {
  const int fd = OpenReadableFile(path, role);
  return std::make_unique<TextReader>(
      std::make_unique<FdSource>(fd, true, QuotedFileName(role, path)));
}

int OpenReadableFile(const std::string& path, std::string_view role, FileKinds kinds) {
  if (path.empty()) {
    throw RunError(ErrorKind::kFileNotFound,
                   "cannot open " + QuotedFileName(role, path) + ": no file name given");
  }
  auto fail = [&](ErrorKind kind, std::string_view reason) {
    std::string cause = "cannot open " + QuotedFileName(role, path) + ": " + std::string(reason);
    if (const auto hint = DosPathHint(path)) {
      cause += " (this " + std::string(*hint) + ")";
    }
    throw RunError(kind, cause);
  };
  // A file that must be regular is opened without waiting: a FIFO opens at
  // once then, and is refused below.
  const int flags = O_RDONLY | O_CLOEXEC | (kinds == FileKinds::kRegularOnly ? O_NONBLOCK : 0);
  int fd = -1;
  do {
    // Opening a FIFO waits for its writer; a signal that asks us to stop
    // ends the wait as an interruption, not as a file that cannot be opened.
    system::ThrowIfInterrupted();
    fd = open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    fail(error == ENOENT ? ErrorKind::kFileNotFound : ErrorKind::kCannotAccess,
         std::strerror(error));
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    close(fd);
    fail(ErrorKind::kCannotAccess, std::strerror(error));
  }
  if (kinds == FileKinds::kRegularOnly) {
    if (!S_ISREG(info.st_mode)) {
      close(fd);
      fail(ErrorKind::kCannotAccess, "not a regular file");
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd;
}

}  // namespace vh::files
