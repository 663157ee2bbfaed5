/*
 * Sorts the exception in flight by rethrowing it into an ordered list of handlers. CaughtCause
 * builds on CaughtFailure, so both need an exception being handled: a bare throw without one calls
 * std::terminate.
 */
#include "platform/failure/caught_failure.h"

#include <exception>
#include <new>
#include <utility>

#include "platform/failure/run_error.h"

namespace vh {

Failure CaughtFailure() {
  try {
    throw;
  } catch (const RunError& error) {
    return {.kind = error.kind() == ErrorKind::kInterrupted ? FailureKind::kInterrupted
                                                            : FailureKind::kRunError,
            .cause = error.what()};
  } catch (const BrokenPipe& gone) {
    return {.kind = FailureKind::kReaderGone, .cause = gone.what()};
  } catch (const std::bad_alloc&) {
    // A log line of gigabytes without a line end, say.
    return {.kind = FailureKind::kOutOfMemory, .cause = "out of memory"};
  } catch (const std::exception& error) {
    return {.kind = FailureKind::kOther, .cause = error.what()};
  }
}

std::string CaughtCause() {
  Failure failure = CaughtFailure();
  if (failure.kind == FailureKind::kInterrupted || failure.kind == FailureKind::kReaderGone) {
    // CaughtFailure's own handlers have ended by now, so this rethrows the exception the caller is
    // handling, its type intact.
    throw;
  }
  return std::move(failure.cause);
}

}  // namespace vh
