#include "platform/text/word_wrap.h"

#include <algorithm>

#include "platform/text/utf8.h"

namespace vh::str {
namespace {

// The byte at which column `columns` of `text` starts (text.size() when
// the text is narrower).
std::size_t ByteAtColumn(std::string_view text, std::size_t columns, bool utf8) {
  if (!utf8) {
    return std::min(columns, text.size());
  }
  std::size_t at = 0;
  for (std::size_t column = 0; at < text.size() && column < columns; ++column) {
    do {
      ++at;
    } while (at < text.size() && IsUtf8Continuation(static_cast<unsigned char>(text[at])));
  }
  return at;
}

}  // namespace

std::vector<std::string> WrapAtBlanks(std::string_view text, const WrapOptions& options) {
  const std::size_t width = options.width == 0 ? 1 : options.width;
  std::vector<std::string> lines;
  for (;;) {
    const std::size_t limit = ByteAtColumn(text, width, options.utf8);
    if (limit == text.size()) {
      lines.emplace_back(text);
      return lines;
    }
    // A blank right after the last column that fits breaks there too; the
    // line ends at the last word before it.
    std::size_t cut = text.rfind(' ', limit);
    std::size_t end = cut == std::string_view::npos ? cut : text.find_last_not_of(' ', cut);
    if (end == std::string_view::npos) {
      cut = options.keep_long_words ? text.find(' ', limit) : limit;
      if (cut == std::string_view::npos) {
        lines.emplace_back(text);
        return lines;
      }
      end = cut - 1;
    }
    lines.emplace_back(text.substr(0, end + 1));
    const std::size_t next = text.find_first_not_of(' ', cut);
    if (next == std::string_view::npos) {
      return lines;
    }
    text.remove_prefix(next);
  }
}

}  // namespace vh::str
