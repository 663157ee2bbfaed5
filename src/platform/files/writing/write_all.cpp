/*
 * Repeats write until the kernel has taken the whole buffer, and sorts a failure's errno into an
 * error kind.
 */
#include "platform/files/writing/write_all.h"

#include <unistd.h>

#include <cerrno>

#include "platform/system/process.h"

namespace vh::files {

int WriteAll(int fd, std::string_view bytes, OnSignal on_signal) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (count > 0) {
      // A write may take only part: with 60 of 100 bytes taken, the next asks for 40 from offset
      // 60.
      done += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      if (on_signal == OnSignal::kStopWhenAsked) {
        system::ThrowIfInterrupted();
      }
    } else {
      // A count of 0 sets no errno, so EIO is returned instead.
      return count == 0 ? EIO : errno;
    }
  }
  return 0;
}

ErrorKind WriteErrorKind(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return ErrorKind::kDiskFull;
    case EFBIG:
    case EIO:
      return ErrorKind::kIoFailed;
    default:
      return ErrorKind::kCannotAccess;
  }
}

}  // namespace vh::files
