/*
 * Maps an ErrorKind to a fixed English wording, returned as a string literal that stays valid for
 * the whole run and must not be freed.
 */
#include "platform/text/run_error.h"

namespace vh {

const char* ErrorKindText(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kFileNotFound:
      return "File not found";
    case ErrorKind::kInputPastEnd:
      return "Input past end of file";
    case ErrorKind::kIllegalFunctionCall:
      return "Illegal function call";
    case ErrorKind::kBadFileMode:
      return "Bad file mode";
    case ErrorKind::kOverflow:
      return "Overflow";
    case ErrorKind::kPathFileAccess:
      return "Path/File access error";
    case ErrorKind::kDeviceIo:
      return "Device I/O error";
    case ErrorKind::kDiskFull:
      return "Disk full";
    case ErrorKind::kInterrupted:
      return "Interrupted";
  }
  // A value that matches no case ends here, so the result is never null.
  return "Unknown error";
}

}  // namespace vh
