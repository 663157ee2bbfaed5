#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/failure/caught_failure.h"
#include "platform/text/printable_text.h"

namespace vh::system {

/// How a run ended, for every program: the exit status and, when not
/// empty, the one line to print on stderr after the screen is restored,
/// and the lines (each ended by LF) to print on stdout then: what setup
/// wrote, what --check found. `warnings` are lines for stderr before the
/// message: what a run left out, whatever its status. All are printable as
/// they stand (PrintableCause) and carry no program name.
struct RunOutcome {
  int status = 0;
  std::string message;
  std::string report;
  std::vector<std::string> warnings = {};
};

/// The outcome of a run that ended on the failure: status 128 + N and
/// "interrupted by SIGINT" (the signal's name) for an interruption by
/// signal N, 128 + SIGPIPE and no message when the reader has gone, else
/// kExitError and the cause made printable for the charset.
RunOutcome FailedOutcome(const Failure& failure, TerminalCharset charset);

/// Prints the outcome the one way every program does: the report on
/// stdout, then each warning and the message on stderr, each line
/// "<program>: <line>".
void PrintOutcome(std::string_view program, const RunOutcome& outcome);

}  // namespace vh::system
