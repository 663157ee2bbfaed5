/*
 * Throws one example of each way a run can fail and checks how it is sorted and worded. The
 * functions under test take no argument and work on the exception being handled, so the helpers
 * here throw, catch everything and call them inside the handler. Exceptions that are not meant to
 * be absorbed must come out again with their own type.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/failure/caught_failure.h"
#include "platform/failure/run_error.h"

namespace vh {
namespace {

// What the one classifier makes of whatever a run throws.
Failure Classify(const std::function<void()>& thrower) {
  try {
    thrower();
  } catch (...) {
    return CaughtFailure();
  }
  // Reached only when the thrower returns normally. The test is marked as failed but goes on, with
  // an empty Failure.
  ADD_FAILURE() << "nothing was thrown";
  return {};
}

TEST(CaughtFailureTest, TellsEachWayARunFails) {
  struct Case {
    const char* name;
    std::function<void()> thrower;
    FailureKind kind;
    const char* cause;
  };
  // A RunError is sorted by its ErrorKind, so an interruption gets a kind of its own.
  // std::bad_array_new_length derives from std::bad_alloc and is expected to give the same result.
  const Case kCases[] = {
      {"a RunError", [] { throw RunError(ErrorKind::kDiskFull, "no space on x"); },
       FailureKind::kRunError, "no space on x"},
      {"an interruption",
       [] { throw RunError(ErrorKind::kInterrupted, "interrupted by signal 2"); },
       FailureKind::kInterrupted, "interrupted by signal 2"},
      {"a reader gone", [] { throw BrokenPipe{}; }, FailureKind::kReaderGone,
       "the reader of the pipe has gone"},
      {"memory run out", [] { throw std::bad_alloc(); }, FailureKind::kOutOfMemory,
       "out of memory"},
      {"an array too long", [] { throw std::bad_array_new_length(); }, FailureKind::kOutOfMemory,
       "out of memory"},
      {"another exception", [] { throw std::logic_error("thread gone"); }, FailureKind::kOther,
       "thread gone"},
  };
  for (const Case& c : kCases) {
    const Failure failure = Classify(c.thrower);
    EXPECT_EQ(failure.kind, c.kind) << c.name;
    EXPECT_EQ(failure.cause, c.cause) << c.name;
  }
}

// A test's scripted keys that ran out are thrown as no std::exception:
// they must reach the test, not become a failure of the run.
TEST(CaughtFailureTest, WhatIsNoExceptionGoesOnUp) {
  struct NotAFailure {};
  EXPECT_THROW(Classify([] { throw NotAFailure{}; }), NotAFailure);
  EXPECT_THROW(Classify([] { throw 42; }), int);
}

TEST(CaughtCauseTest, ReadsOnPastFailuresButNotPastAStop) {
  const auto cause = [](const std::function<void()>& thrower) {
    try {
      thrower();
    } catch (...) {
      return CaughtCause();
    }
    return std::string("nothing thrown");
  };
  EXPECT_EQ(cause([] { throw RunError(ErrorKind::kFileNotFound, "no log"); }), "no log");
  EXPECT_EQ(cause([] { throw std::bad_alloc(); }), "out of memory");
  // An interruption and a lost reader are thrown on instead of being turned into text, so a caller
  // that notes a cause and continues is still stopped by them.
  EXPECT_THROW(cause([] { throw RunError(ErrorKind::kInterrupted, "interrupted"); }), RunError);
  EXPECT_THROW(cause([] { throw BrokenPipe{}; }), BrokenPipe);
}

}  // namespace
}  // namespace vh
