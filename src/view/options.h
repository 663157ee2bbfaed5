#pragma once

#include <string>
#include <vector>

#include "view/format.h"

namespace vh::view {

/// What the command line asks for.
struct ViewOptions {
  Format format = Format::kScreen;
  std::string input;       // "-" for standard input
  std::string output;      // empty or "-" for standard output
  std::string title;       // empty: made of the board's name and the caption
  std::string caption;     // --caption: what the page shows; empty: the input's file name
  std::string stats_page;  // --stats-page: the link to the statistics' page, or empty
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
