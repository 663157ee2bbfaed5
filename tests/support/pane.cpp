/*
 * Turns the text captured from a terminal pane into rows of cells and tells in which colours a
 * piece of text is drawn. ParsePane walks the bytes with one pen, a cell without text: SGR
 * sequences change it, and each character takes a copy. ColoursAt chains the steps, from parsing
 * through FindInRow to SgrColours, which turns colour numbers back into SGR numbers. CaptureLine
 * stands apart and leaves escapes in the line as they are.
 */
#include "support/pane.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace vh::test {
namespace {

// The numbers of an SGR sequence's parameters; an empty one counts as 0, and
// so does an empty list.
std::vector<int> SgrParameters(std::string_view params) {
  // A number is stored before the end is tested, so "" gives {0} and "1;;31" gives {1, 0, 31}.
  // from_chars leaves n at 0 where there are no digits.
  std::vector<int> numbers;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(params.find_first_of(";:", start), params.size());
    int n = 0;
    std::from_chars(params.data() + start, params.data() + end, n);
    numbers.push_back(n);
    if (end == params.size()) {
      break;
    }
    start = end + 1;
  }
  return numbers;
}

void ApplySgr(const std::vector<int>& params, PaneCell& pen) {
  for (std::size_t k = 0; k < params.size(); ++k) {
    const int p = params[k];
    if (p == 0) {
      // Resets colours and attributes together; the pen's text is empty anyway.
      pen = PaneCell{};
    } else if (p == 1) {
      pen.bold = true;
    } else if (p == 22) {
      pen.bold = false;
    } else if (p == 5) {
      pen.blink = true;
    } else if (p == 25) {
      pen.blink = false;
    } else if (p == 7) {
      pen.reverse = true;
    } else if (p == 27) {
      pen.reverse = false;
    } else if (p >= 30 && p <= 37) {
      pen.fg = p - 30;
    } else if (p >= 90 && p <= 97) {
      pen.fg = p - 90 + 8;
    } else if (p == 39) {
      pen.fg = -1;
    } else if (p >= 40 && p <= 47) {
      pen.bg = p - 40;
    } else if (p >= 100 && p <= 107) {
      pen.bg = p - 100 + 8;
    } else if (p == 49) {
      pen.bg = -1;
    } else if ((p == 38 || p == 48) && k + 1 < params.size()) {
      // 5;n picks a palette colour; 2;r;g;b a true colour, which no test asks about.
      if (params[k + 1] == 5 && k + 2 < params.size()) {
        (p == 38 ? pen.fg : pen.bg) = params[k + 2];
        // Steps over the colour's own parameters. Otherwise "38;5;1" would also be read as 5,
        // blink, and 1, bold.
        k += 2;
      } else if (params[k + 1] == 2) {
        k += 4;
      }
    }
  }
}

// The reverse of ApplySgr, with base 30 for text and 40 for background: 11 on base 30 gives 30 +
// 60 + 11 - 8 = 93, -1 gives 39, and 208 gives "38;5;208".
std::string SgrColour(int colour, int base) {
  if (colour < 0) {
    return std::to_string(base + 9);
  }
  if (colour < 8) {
    return std::to_string(base + colour);
  }
  if (colour < 16) {
    return std::to_string(base + 60 + colour - 8);
  }
  return std::to_string(base + 8) + ";5;" + std::to_string(colour);
}

}  // namespace

std::vector<PaneRow> ParsePane(std::string_view capture) {
  std::vector<PaneRow> rows(1);
  // Lives across line feeds, since a colour set on one row holds until it is changed.
  PaneCell pen;
  for (std::size_t i = 0; i < capture.size();) {
    const auto c = static_cast<unsigned char>(capture[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      // A control sequence: parameter bytes, intermediate bytes, one final byte.
      std::size_t end = i + 2;
      while (end < capture.size() && (capture[end] < 0x40 || capture[end] > 0x7E)) {
        ++end;
      }
      if (end < capture.size() && capture[end] == 'm') {
        ApplySgr(SgrParameters(capture.substr(i + 2, end - i - 2)), pen);
      }
      // For a sequence cut off by the end of the capture this goes past the size, which ends the
      // loop.
      i = end + 1;
    } else if (c == 0x1B) {
      // ESC ( 0 and the like pick a character set; other escapes are two bytes.
      const bool charset =
          i + 1 < capture.size() && (capture[i + 1] == '(' || capture[i + 1] == ')');
      i += charset ? 3 : 2;
    } else if (c < 0x20 || c == 0x7F) {
      ++i;
    } else {
      // The lead byte tells the length in UTF-8: 0xE2 starts a character of 3 bytes.
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      PaneCell cell = pen;
      cell.text = capture.substr(i, length);
      rows.back().push_back(std::move(cell));
      i += length;
    }
  }
  return rows;
}

std::size_t FindInRow(const PaneRow& row, std::string_view text) {
  std::string line;
  std::vector<std::size_t> cell_at;  // the cell each byte of `line` belongs to
  for (std::size_t k = 0; k < row.size(); ++k) {
    line += row[k].text;
    // Gives the bytes just added the index k. After a 3-byte character and "A" it holds 0, 0, 0,
    // 1, so a match at byte 3 is cell 1.
    cell_at.resize(line.size(), k);
  }
  for (std::size_t at = line.find(text); at != std::string::npos; at = line.find(text, at + 1)) {
    // A match must begin on a character, not inside one.
    if (at == 0 || cell_at[at - 1] != cell_at[at]) {
      return cell_at[at];
    }
  }
  return std::string::npos;
}

// Reverse is named but not applied: the two colours are not swapped.
std::string SgrColours(const PaneCell& cell) {
  return SgrColour(cell.fg, 30) + "/" + SgrColour(cell.bg, 40) + (cell.bold ? "+bold" : "") +
         (cell.blink ? "+blink" : "") + (cell.reverse ? "+reverse" : "");
}

std::string ColoursAt(std::string_view capture_with_escapes, int row, std::string_view text) {
  const std::vector<PaneRow> pane = ParsePane(capture_with_escapes);
  if (row < 1 || static_cast<std::size_t>(row) > pane.size()) {
    return "";
  }
  const PaneRow& cells = pane[row - 1];
  const std::size_t at = FindInRow(cells, text);
  return at == std::string::npos ? "" : SgrColours(cells[at]);
}

// Row 0 reads nothing and gives an empty line too.
std::string CaptureLine(const std::string& capture, int row) {
  std::istringstream in(capture);
  std::string line;
  for (int r = 0; r < row; ++r) {
    if (!std::getline(in, line)) {
      return "";
    }
  }
  return line;
}

}  // namespace vh::test
