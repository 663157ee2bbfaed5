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
  return "Unknown error";
}

std::string PrintableCause(std::string_view cause) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : cause) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace vh
