#include "board/display_text.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/display/cp437.h"
#include "platform/text/single.h"

namespace vh::board {

using str::Text;

Text Cp437(std::string_view literal) {
  std::optional<Text> bytes = display::Cp437FromUtf8(literal);
  if (!bytes) {
    throw std::logic_error("display file literal holds a glyph without a code page 437 byte");
  }
  return *std::move(bytes);
}

Text DisplayLine(std::string_view literal) {
  return Cp437(literal) + "\r\n";
}

Text PadRight(Text text, std::size_t width) {
  if (text.size() < width) {
    text.append(width - text.size(), ' ');
  }
  return text;
}

Text CleanCallerText(Text text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '@' || byte < 0x20 || byte == 0x7F) {
      c = ' ';
    }
  }
  return text;
}

namespace {

// How often a counted loop from 1 to limit runs (whole numbers up to limit).
long WholeSteps(str::Single limit) {
  return limit < 1 ? 0 : static_cast<long>(std::floor(limit));
}

}  // namespace

Text TitleBar(std::string_view bbs_name) {
  // Half of what the name leaves of 70 columns, kept with its fraction: a
  // name of odd length gets one "┼" less on each side.
  const str::Single pad = (str::Single{70} - static_cast<str::Single>(bbs_name.size())) / 2;
  Text bar = Cp437("▌@3B@▌@40@▌-▐@19@├");
  bar += str::Repeat(WholeSteps(pad - 5), '\xC5');
  bar += Cp437("@1F@■");
  bar += bbs_name;
  bar += Cp437("■@19@");
  bar += str::Repeat(WholeSteps(pad + 2), '\xC5');
  bar += DisplayLine("@19@┤@3B@▐@07@█@78@▐");
  return bar;
}

}  // namespace vh::board
