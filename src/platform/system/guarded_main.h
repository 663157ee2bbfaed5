#pragma once

#include <functional>

namespace vh::system {

/// Runs a program's main part and returns its exit status. Whatever fails
/// on the way ends as one line on stderr, "<program>: <cause>" (the cause
/// made printable for the locale's terminal; "out of memory" when memory
/// ran out, "stopped by an unknown failure" for what is no exception),
/// and kExitError: never an abort.
int GuardedMain(const char* program, const std::function<int()>& main_part);

}  // namespace vh::system
