#pragma once

#include <string>
#include <vector>

#include "view/format.h"

namespace vh::view {

/// What the command line asks for.
struct ViewOptions {
  Format format = Format::kScreen;
  std::string input;   // "-" for standard input
  std::string output;  // empty or "-" for standard output
  std::string title;   // empty: the input's file name
  bool help = false;
  bool version = false;
};

/// Reads the arguments (without the program name) by the rules of every
/// program's command line (system::ArgumentReader). Returns the problem as
/// one line ("unknown option '--x'"), or an empty string when they are good.
std::string ParseViewArgs(const std::vector<std::string>& args, ViewOptions& options);

/// The text `vespholo-view --help` prints.
const char* ViewUsageText();

}  // namespace vh::view
