#pragma once

#include <string>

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
};

}  // namespace vh::app
