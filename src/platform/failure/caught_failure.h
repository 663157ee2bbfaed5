#pragma once

#include <string>

namespace vh {

/// What a failure caught where a run ends means for the run.
enum class FailureKind {
  kRunError,     // a RunError (but an interruption): a file, the system, a number, a text
  kOutOfMemory,  // memory ran out (std::bad_alloc)
  kOther,        // any other std::exception
  kInterrupted,  // RunError(kInterrupted): a signal asked the program to stop
  kReaderGone,   // BrokenPipe: the reader of an output pipe has gone, nobody is left to tell
};

/// A failure, classified.
struct Failure {
  FailureKind kind = FailureKind::kOther;
  /// The one-line cause as it came, not yet printable: the exception's
  /// what(), "out of memory" for kOutOfMemory.
  std::string cause;
};

/// The failure being handled, classified: call it in a catch handler (a
/// `catch (...)`), the one place where each way a run can fail is told
/// apart. What is no std::exception is no failure of the run (a test's
/// scripted keys that ran out, say): CaughtFailure throws it on, and the
/// handler is left with it.
Failure CaughtFailure();

/// The cause of the failure being handled, for a report that reads on past
/// it (what a check says a run would end on). An interruption and a reader
/// gone end the report as well: those are thrown on, as is what is no
/// std::exception.
std::string CaughtCause();

}  // namespace vh
