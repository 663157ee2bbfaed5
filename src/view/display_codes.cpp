/*
 * Cuts a byte stream into plain text and @-codes and reports each to the handler in file order.
 * Scan passes on the text up to an "@" and lets ReadCode decide what starts there; an undecided
 * tail waits in pending_ until Feed completes it or Finish releases it as text.
 */
#include "view/display_codes.h"

#include <array>

namespace vh::view {
namespace {

enum class Code { kColour, kClearScreen, kPause, kNoPause };

struct Pattern {
  std::string_view text;  // 'H' stands for an upper-case hexadecimal digit
  Code code;
};

constexpr std::array<Pattern, 4> kPatterns = {{
    {"@HH@", Code::kColour},
    {"@CLS@", Code::kClearScreen},
    {"@PAUSE@", Code::kPause},
    {"@NOPAUSE@", Code::kNoPause},
}};

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

bool Matches(char pattern, char c) {
  return pattern == 'H' ? HexValue(c) >= 0 : pattern == c;
}

}  // namespace

std::size_t CodeParser::ReadCode(std::string_view bytes, bool at_end) {
  bool could_grow = false;
  for (const Pattern& pattern : kPatterns) {
    const std::size_t seen = std::min(bytes.size(), pattern.text.size());
    std::size_t i = 0;
    while (i < seen && Matches(pattern.text[i], bytes[i])) {
      ++i;
    }
    if (i < seen) {
      continue;
    }
    if (seen < pattern.text.size()) {
      // "@C" gets here twice, as the start of "@CLS@" and of a colour such as "@C1@"; a later
      // pattern may still match in full.
      could_grow = true;
      continue;
    }
    switch (pattern.code) {
      case Code::kColour:
        // For "@1F@" this is 1 * 16 + 15 = 31, or 1Fh.
        handler_.Colour(static_cast<std::uint8_t>(HexValue(bytes[1]) * 16 + HexValue(bytes[2])));
        break;
      case Code::kClearScreen:
        handler_.ClearScreen();
        break;
      case Code::kPause:
        handler_.Pause();
        break;
      case Code::kNoPause:
        handler_.NoPause();
        break;
    }
    return pattern.text.size();
  }
  if (could_grow && !at_end) {
    return 0;
  }
  // Giving up just the "@" lets the caller look for a code from the very next byte.
  handler_.Text(bytes.substr(0, 1));
  return 1;
}

void CodeParser::Scan(std::string_view bytes, bool at_end) {
  while (!bytes.empty()) {
    const std::size_t at = bytes.find('@');
    // Also true for npos, where substr takes all that is left.
    if (at != 0) {
      handler_.Text(bytes.substr(0, at));
      if (at == std::string_view::npos) {
        return;
      }
      bytes.remove_prefix(at);
    }
    const std::size_t used = ReadCode(bytes, at_end);
    if (used == 0) {
      pending_.assign(bytes);
      return;
    }
    bytes.remove_prefix(used);
  }
}

void CodeParser::Feed(std::string_view bytes) {
  // Finish a code begun in an earlier piece, a byte at a time: it is at
  // most nine bytes long.
  while (!pending_.empty() && !bytes.empty()) {
    pending_ += bytes.front();
    bytes.remove_prefix(1);
    const std::size_t used = ReadCode(pending_, false);
    if (used != 0) {
      // Copied out because Scan may store a new unfinished code in pending_ while it reads these
      // bytes.
      std::string rest = pending_.substr(used);
      pending_.clear();
      Scan(rest, false);
    }
  }
  if (pending_.empty()) {
    Scan(bytes, false);
  }
}

void CodeParser::Finish() {
  std::string rest;
  rest.swap(pending_);
  // With at_end set ReadCode never returns 0, so pending_ stays empty.
  Scan(rest, true);
}

}  // namespace vh::view
