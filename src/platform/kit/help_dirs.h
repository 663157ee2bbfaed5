#pragma once

#include <string>
#include <vector>

namespace vh::kit {

/// Where ShowHelp looks for "<TOPIC>.HLP" files, in order (the directory
/// named by HELP, ./HELP, the installed data directory). File names match
/// whatever their case.
struct HelpDirs {
  std::vector<std::string> dirs;
  /// $HELP (if set), "HELP", then the installed data directory.
  static HelpDirs FromEnvironment();
};

}  // namespace vh::kit
