#include "platform/kit/help_dirs.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/system/process.h"

#ifndef VESPHOLO_HELP_DIR
#define VESPHOLO_HELP_DIR "/usr/local/share/vespholo/help"
#endif

namespace vh::kit {

HelpDirs HelpDirs::FromEnvironment() {
  HelpDirs dirs;
  if (const char* help = std::getenv("HELP"); help != nullptr && *help != '\0') {
    dirs.dirs.emplace_back(help);
  }
  dirs.dirs.emplace_back("HELP");
  // An installation moved to another prefix, and a program run where the
  // build made it, find their help beside them.
  if (const std::optional<std::string> bin = system::ProgramDirectory()) {
    dirs.dirs.push_back(
        (std::filesystem::path(*bin).parent_path() / "share/vespholo/help").string());
  }
  dirs.dirs.emplace_back(VESPHOLO_HELP_DIR);
  return dirs;
}

}  // namespace vh::kit
