#pragma once

#include <string>
#include <vector>

#include "view/format.h"

namespace vh::view {

/// When --text writes the file's colours (--color=WHEN).
enum class ColourWhen {
  kNever,   // no --color: plain text
  kAuto,    // when standard output or -o is a terminal and NO_COLOR is not set
  kAlways,  // --color or --color=always: for a pipe to less -R, say
};

/// What the command line asks for.
struct ViewOptions {
  Format format = Format::kScreen;
  ColourWhen colour = ColourWhen::kNever;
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
