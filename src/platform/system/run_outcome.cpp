/*
 * Turns a failure into an exit status and a line for stderr, and prints such an outcome with its
 * report first.
 */
#include "platform/system/run_outcome.h"

#include <csignal>
#include <cstdio>
#include <utility>

#include "platform/system/exit_status.h"

namespace vh::system {

RunOutcome FailedOutcome(const Failure& failure, TerminalCharset charset) {
  switch (failure.kind) {
    case FailureKind::kInterrupted: {
      Interruption interruption = PendingInterruption();
      return {
          .status = interruption.status, .message = std::move(interruption.message), .report = {}};
    }
    case FailureKind::kReaderGone:
      // SIGPIPE is 13 on Linux, which gives status 141; the empty message keeps PrintOutcome from
      // printing a line for it.
      return {.status = 128 + SIGPIPE, .message = {}, .report = {}};
    case FailureKind::kRunError:
    case FailureKind::kOutOfMemory:
    case FailureKind::kOther:
      break;
  }
  return {.status = kExitError, .message = PrintableCause(failure.cause, charset), .report = {}};
}

void PrintOutcome(std::string_view program, const RunOutcome& outcome) {
  std::fputs(outcome.report.c_str(), stdout);
  // Flushed before stderr is written, so the report comes first when both streams go to one place.
  std::fflush(stdout);
  const auto print = [&](const std::string& line) {
    // A string_view need not end in NUL, so its length is passed as the precision.
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                 line.c_str());
  };
  for (const std::string& warning : outcome.warnings) {
    print(warning);
  }
  if (!outcome.message.empty()) {
    print(outcome.message);
  }
}

}  // namespace vh::system
