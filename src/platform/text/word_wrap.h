#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vh::str {

/// How WrapAtBlanks measures and breaks a line.
struct WrapOptions {
  std::size_t width = 80;        // the most columns a line may take, 1 or more
  bool utf8 = false;             // a UTF-8 character is one column; else each byte is one
  bool keep_long_words = false;  // a word wider than a line stays whole; else it is cut
};

/// Breaks one line of text into lines of at most `width` columns, each at
/// the last blank that fits; the blanks at a break are dropped, those at
/// the start of the text kept. A word wider than a line is cut at the
/// width, or with keep_long_words left whole on a line of its own length.
/// An empty text is one empty line.
std::vector<std::string> WrapAtBlanks(std::string_view text, const WrapOptions& options);

}  // namespace vh::str
