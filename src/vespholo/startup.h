#pragma once

#include <string>
#include <string_view>

#include "platform/display/backend.h"
#include "platform/dos/clock.h"
#include "platform/kit/kit.h"
#include "platform/text/printable_text.h"

namespace vh::app {

/// What the program needs from outside that tests set: the clock, where
/// help files are, the directory that holds noshow.lst and receives
/// vespholo.cfg from setup, and what the sysop's terminal decodes (for the
/// lines printed once the screens are gone).
struct Environment {
  const dos::Clock* clock = nullptr;
  kit::HelpDirs help_dirs;
  std::string working_dir = ".";
  TerminalCharset charset = TerminalCharset::kUtf8;
};

/// How a run ended: the exit status and, when not empty, the one line to
/// print on stderr after the screen is restored, and the lines (each ended
/// by LF) to print on stdout then: what setup wrote. Both are printable
/// as they stand (PrintableCause).
struct RunOutcome {
  int status = 0;
  std::string message;
  std::string report;
};

/// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;  // the run ended on the error screen
inline constexpr int kExitUsage = 2;  // setup without a usable terminal

/// The command tail: the arguments joined by single blanks, leading blanks
/// removed, case kept.
std::string CommandTail(int argc, const char* const* argv);
/// True when the upper-cased tail is exactly "SETUP".
bool IsSetupTail(std::string_view tail);

/// Runs the program on the back end: setup, or a bulletin run with the tail
/// as the configuration file's path. A restart from setup starts over with
/// fresh program state. Throws only ScriptExhausted, when the headless back
/// end's script runs out: every other failure becomes the error screen and
/// status 1 (its what() the message), an interruption status 128 + signal.
RunOutcome RunProgram(display::Backend& backend, std::string_view tail, const Environment& env);

}  // namespace vh::app
