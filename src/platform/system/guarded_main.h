#pragma once

#include <functional>

namespace vh::system {

/// Runs a program's main part and returns its exit status. Whatever fails
/// on the way and is not handled there ends as any failed run does
/// (FailedOutcome, printed by PrintOutcome): one line on stderr,
/// "<program>: <cause>" (made printable for the locale's terminal; "out of
/// memory" when memory ran out), and kExitError, or 128 + N after signal
/// N. What is no std::exception ends as "stopped by an unknown failure"
/// and kExitError: never an abort.
int GuardedMain(const char* program, const std::function<int()>& main_part);

}  // namespace vh::system
