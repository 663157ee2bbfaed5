#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vh::test {

/// One cell of a captured pane: its character (UTF-8) and the colours and
/// attributes it is drawn in. Colours are terminal colour numbers: 0 to 7,
/// 8 to 15 for the bright ones, above for the 256-colour palette, -1 for the
/// terminal's default.
struct PaneCell {
  std::string text;
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

/// One line of a captured pane, a cell per character.
using PaneRow = std::vector<PaneCell>;

/// Splits `capture-pane -p -e` output into rows of cells, following its SGR
/// sequences. Other escape sequences and control bytes (the shifts into and
/// out of the line-drawing set) take no cell. A wide character is one cell.
std::vector<PaneRow> ParsePane(std::string_view capture_with_escapes);

/// The index of the cell where `text` starts in `row`, or npos.
std::size_t FindInRow(const PaneRow& row, std::string_view text);

/// The cell's colours as the SGR numbers that set them: "93/44" for bright
/// yellow on blue, "39/49" for the defaults, "38;5;n" for a palette colour,
/// with "+bold", "+blink" and "+reverse" when those are on.
std::string SgrColours(const PaneCell& cell);

/// The colours (as SgrColours) where `text` starts on line `row` (1-based)
/// of `capture-pane -p -e` output; empty when text is not on that line.
std::string ColoursAt(std::string_view capture_with_escapes, int row, std::string_view text);

/// Line `row` (1-based) of a capture, without its line end; empty past the end.
std::string CaptureLine(const std::string& capture, int row);

}  // namespace vh::test
