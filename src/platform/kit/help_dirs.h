#pragma once

#include <string>
#include <vector>

namespace vh::kit {

/// Where ShowHelp looks for "<TOPIC>.HLP" files, in order. File names match
/// whatever their case.
struct HelpDirs {
  std::vector<std::string> dirs;
  /// $HELP (if set), "HELP" in the working directory, then the help beside
  /// the running program (share/vespholo/help next to its bin directory,
  /// where an installation under any prefix has it and where the build puts
  /// it for the program it builds), then the installed data directory.
  static HelpDirs FromEnvironment();
};

}  // namespace vh::kit
