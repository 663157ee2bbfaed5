#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace vh {

/// What went wrong when a run ends on the error screen; the cause, for the
/// sysop, is the error's text.
enum class ErrorKind {
  kFileNotFound,       // a file to read is not there (or no name was given)
  kReadPastEnd,        // a read past the end of a file (a configuration of fewer than four items)
  kBadCut,             // a text cut at a negative length or a position below 1, or a log
                       // line without the mark that a field of it is cut at
  kNotOpenForWriting,  // a write to a file that is not, or no longer, open for writing
  kOverflow,           // a number or sum beyond single precision
  kCannotAccess,       // a file or path that cannot be used as asked: permission, a directory
                       // or other non-regular file, the same file twice, a refused path, a
                       // shell that cannot be started
  kIoFailed,           // a read or write that failed (also a file-size limit, a terminal gone)
  kDiskFull,           // no space left on the device, or the disk quota reached
  kInterrupted,        // a signal asked the program to stop (not shown as an error screen)
};

/// A failure that ends the run. It is thrown wherever it happens and caught
/// where a run ends, where CaughtFailure (caught_failure.h) tells it from
/// every other failure; nothing returns error codes. `what()` is the
/// one-line cause printed on stderr after the screen is restored, without the
/// program's name, e.g. `cannot open configuration file "x.cfg": No such
/// file or directory`.
class RunError : public std::runtime_error {
 public:
  RunError(ErrorKind kind, const std::string& cause) : std::runtime_error(cause), kind_(kind) {}
  ErrorKind kind() const { return kind_; }

 private:
  ErrorKind kind_;
};

/// Thrown when the reader of a pipe written to has gone (`... | head`):
/// nobody is left to tell, so it is no RunError and shows no cause.
struct BrokenPipe : std::exception {
  const char* what() const noexcept override { return "the reader of the pipe has gone"; }
};

}  // namespace vh
