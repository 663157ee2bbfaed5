#pragma once

#include <optional>
#include <string>

#include "board/state_home.h"

#include "platform/kit/kit.h"
#include "platform/system/clock.h"
#include "platform/text/printable_text.h"

namespace vh::app {

/// What the program needs from outside that tests set: the clock, where
/// help files are, the directory that holds noshow.lst and receives
/// vespholo.cfg from setup, and what the sysop's terminal decodes (for the
/// lines printed once the screens are gone).
struct Environment {
  const system::Clock* clock = nullptr;
  kit::HelpDirs help_dirs;
  std::string working_dir = ".";
  TerminalCharset charset = TerminalCharset::kUtf8;
  /// Where a run remembers where today began in each log; none: each run
  /// reads the logs whole.
  std::optional<board::StateHome> state_home = std::nullopt;
};

}  // namespace vh::app
