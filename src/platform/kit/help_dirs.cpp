/*
 * Builds the ordered list of help directories without checking that they exist; an empty HELP
 * variable counts as unset.
 */
#include "platform/kit/help_dirs.h"

#include <cstdlib>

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
  dirs.dirs.emplace_back(VESPHOLO_HELP_DIR);
  return dirs;
}

}  // namespace vh::kit
