#pragma once

#include <cstddef>
#include <string_view>

#include "platform/failure/run_error.h"

namespace vh::files {

/// The size of the blocks the program's writers hand to the kernel.
inline constexpr std::size_t kWriteBlock = 64 * 1024;

/// What a write interrupted by a signal does.
enum class OnSignal {
  kStopWhenAsked,  // RunError(kInterrupted) when the signal asks the program to stop
  kWriteOn,        // writes on whatever the signal (for what must be written on the way out)
};

/// Writes all the bytes to fd, going on after a signal as `on_signal` says.
/// Returns 0, or the errno of the failure (EIO for a write that took nothing).
int WriteAll(int fd, std::string_view bytes, OnSignal on_signal);

/// The error kind of a failed write: a full disk or quota, a device error
/// or a file too large, else an access error.
ErrorKind WriteErrorKind(int error);

}  // namespace vh::files
