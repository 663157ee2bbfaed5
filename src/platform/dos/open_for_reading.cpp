/*
 * Opens files for reading from start to end, refuses directories, and turns failures into a
 * RunError that names the role and the path. OpenForReading gives the descriptor to an FdSource
 * that closes it, while a direct caller of OpenReadableFile must close it.
 */
#include "platform/dos/open_for_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/dos_path.h"
#include "platform/dos/file_names.h"
#include "platform/dos/process.h"
#include "platform/text/run_error.h"

namespace vh::dos {

std::unique_ptr<TextReader> OpenForReading(const std::string& path, std::string_view role) {
  const int fd = OpenReadableFile(path, role);
  return std::make_unique<TextReader>(
      std::make_unique<FdSource>(fd, true, QuotedFileName(role, path)));
}

int OpenReadableFile(const std::string& path, std::string_view role) {
  if (path.empty()) {
    throw RunError(ErrorKind::kFileNotFound,
                   "cannot open " + QuotedFileName(role, path) + ": no file name given");
  }
  auto fail = [&](ErrorKind kind, int error) {
    std::string cause = "cannot open " + QuotedFileName(role, path) + ": " + std::strerror(error);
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
    // Copied at once, because building the message may change errno.
    const int error = errno;
    fail(error == ENOENT ? ErrorKind::kFileNotFound : ErrorKind::kPathFileAccess, error);
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    // Opening a directory read-only succeeds, so it is turned down here, with EISDIR because a
    // successful fstat sets no errno. The cause is kept before close() can change it.
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    close(fd);
    fail(ErrorKind::kPathFileAccess, error);
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd;
}

}  // namespace vh::dos
