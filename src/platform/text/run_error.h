#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/text/printable_text.h"  // PrintableCause, for every cause shown

namespace vh {

/// The run-time errors that end a run on the error screen.
enum class ErrorKind {
  kFileNotFound,         // "File not found"
  kInputPastEnd,         // "Input past end of file"
  kIllegalFunctionCall,  // "Illegal function call" (negative length, position below 1)
  kBadFileMode,          // "Bad file mode" (a write to a file not open for writing)
  kOverflow,             // "Overflow" (a number beyond single precision)
  kPathFileAccess,       // "Path/File access error" (permission, directory, same file twice)
  kDeviceIo,             // "Device I/O error" (a failed read or write)
  kDiskFull,             // "Disk full"
  kInterrupted,          // a signal asked the program to stop (not shown as an error screen)
};

/// A run-time failure. It is thrown wherever it happens and caught by the one
/// error trap at start-up; nothing returns error codes. `what()` is the
/// one-line cause printed on stderr after the screen is restored, without the
/// "vespholo: " prefix, e.g. `cannot open configuration file "x.cfg": No such
/// file or directory`.
class RunError : public std::runtime_error {
 public:
  RunError(ErrorKind kind, const std::string& cause) : std::runtime_error(cause), kind_(kind) {}
  ErrorKind kind() const { return kind_; }

 private:
  ErrorKind kind_;
};

}  // namespace vh
