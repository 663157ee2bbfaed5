// vespholo-view's ANSI and HTML outputs of the sample bulletin, drawn by real
// renderers (ansilove, headless Chromium) and read back as pixels: chosen
// cells must show the colours the bulletin gives them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/binary_runner.h"
#include "support/headless_browser.h"
#include "support/png_image.h"
#include "support/required_program.h"
#include "support/sample_log.h"

namespace vh::testing {
namespace {

constexpr int kColumns = 80;

constexpr Rgb kBlack = 0x000000;
constexpr Rgb kBlue = 0x0000AA;
constexpr Rgb kCyan = 0x00AAAA;
constexpr Rgb kLightGrey = 0xAAAAAA;
constexpr Rgb kBrightBlue = 0x5555FF;
constexpr Rgb kBrightWhite = 0xFFFFFF;
constexpr Rgb kPageBackground = 0x1C1C1C;  // the HTML page around the picture

std::string Bulletin() {
  return TestDataDir() + "/sample_bulletin.bbs";
}

BinaryResult RunView(const std::vector<std::string>& args, const std::string& dir) {
  return RunBinary(VESPHOLO_VIEW_BINARY_PATH, args, dir);
}

// Where a piece of text stands in the bulletin's --text rendering.
struct Cell {
  int row = -1;
  int col = -1;
};

// The bulletin's rows as --text renders them, one UTF-8 string a row.
class TextRows {
 public:
  explicit TextRows(const std::string& text) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      rows_.push_back(line);
    }
  }
  int count() const { return static_cast<int>(rows_.size()); }
  // The cell where `needle` first starts, searching from row `from`
  // ({-1, -1} when it is nowhere).
  Cell Find(std::string_view needle, int from = 0) const {
    for (int row = from; row < count(); ++row) {
      const std::size_t at = rows_[row].find(needle);
      if (at != std::string::npos) {
        int col = 0;
        for (std::size_t i = 0; i < at; ++i) {
          col += (static_cast<unsigned char>(rows_[row][i]) & 0xC0) != 0x80 ? 1 : 0;
        }
        return {row, col};
      }
    }
    return {};
  }

 private:
  std::vector<std::string> rows_;
};

// What a cell of the bulletin must look like.
struct Expected {
  std::string what;
  Cell cell;
  Rgb fill;                  // the colour of most of the cell
  std::optional<Rgb> glyph;  // a colour some of its pixels must have
};

// The cells checked in both outputs, found by their text.
std::vector<Expected> ExpectedCells(const TextRows& rows) {
  const Cell name_bar = rows.Find("■");  // the BBS name between two ■
  const Cell caller = rows.Find("JOHN SMITH");
  const Cell block = rows.Find("▐█▐", name_bar.row);
  const Cell frame = rows.Find("▐ ▐", caller.row);
  return {
      {"a ┼ of the title bar: bright blue on blue",
       {name_bar.row, name_bar.col - 1},
       kBlue,
       kBrightBlue},
      {"the I of the first caller's name: bright white on cyan",
       {caller.row, caller.col + 7},
       kCyan,
       kBrightWhite},
      {"the blank between the caller's names: cyan", {caller.row, caller.col + 4}, kCyan, {}},
      {"the █ at the end of the title bar: light grey", {block.row, block.col + 1}, kLightGrey, {}},
      {"the blank on black at the end of the caller's row", {frame.row, frame.col + 1}, kBlack, {}},
  };
}

// A cell's place in a picture: column and row 0 at (left, top).
struct Grid {
  double left = 0;
  double top = 0;
  double cell_width = 0;
  double cell_height = 0;
};

struct Box {
  int x0, y0, x1, y1;  // x1 and y1 one past the last pixel
};

// The cell's pixels, less `inset` of its width and height on each side.
Box CellBox(const Grid& grid, const Cell& cell, double inset) {
  const double x = grid.left + cell.col * grid.cell_width;
  const double y = grid.top + cell.row * grid.cell_height;
  const double dx = grid.cell_width * inset;
  const double dy = grid.cell_height * inset;
  return {static_cast<int>(x + dx + 0.5), static_cast<int>(y + dy + 0.5),
          static_cast<int>(x + grid.cell_width - dx + 0.5),
          static_cast<int>(y + grid.cell_height - dy + 0.5)};
}

// The colour most pixels of the box have.
Rgb MostFrequent(const PngImage& image, const Box& box) {
  std::map<Rgb, int> counts;
  for (int y = box.y0; y < box.y1; ++y) {
    for (int x = box.x0; x < box.x1; ++x) {
      ++counts[image.at(x, y)];
    }
  }
  std::pair<Rgb, int> best{0, 0};
  for (const auto& [colour, n] : counts) {
    if (n > best.second) {
      best = {colour, n};
    }
  }
  return best.first;
}

// True when each channel of `a` is within `tolerance` of `b`'s.
bool Near(Rgb a, Rgb b, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int channel_a = static_cast<int>((a >> shift) & 0xFF);
    const int channel_b = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(channel_a - channel_b) > tolerance) {
      return false;
    }
  }
  return true;
}

// How many pixels of the box are near `colour`.
int CountNear(const PngImage& image, const Box& box, Rgb colour, int tolerance) {
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y) {
    for (int x = box.x0; x < box.x1; ++x) {
      n += Near(image.at(x, y), colour, tolerance) ? 1 : 0;
    }
  }
  return n;
}

std::string Hex(Rgb colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", colour);
  return text;
}

// Checks each expected cell: most of its pixels, less a margin that keeps
// its neighbours' antialiased edges out, are near the fill colour, and some
// pixel is near the glyph colour. Near is within `tolerance` on each channel.
void CheckCells(const PngImage& image,
                const Grid& grid,
                const std::vector<Expected>& cells,
                int tolerance) {
  for (const Expected& e : cells) {
    SCOPED_TRACE(e.what + " (row " + std::to_string(e.cell.row) + ", column " +
                 std::to_string(e.cell.col) + ")");
    ASSERT_GE(e.cell.row, 0) << "not found in the --text rendering";
    const Box inner = CellBox(grid, e.cell, 0.1);
    const int pixels = (inner.x1 - inner.x0) * (inner.y1 - inner.y0);
    EXPECT_GT(2 * CountNear(image, inner, e.fill, tolerance), pixels)
        << "most of the cell is " << Hex(MostFrequent(image, inner)) << ", not " << Hex(e.fill);
    if (e.glyph) {
      EXPECT_GT(CountNear(image, CellBox(grid, e.cell, 0.0), *e.glyph, tolerance), 0)
          << "no pixel near " << Hex(*e.glyph);
    }
  }
}

class RenderedImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const BinaryResult text = RunView({"--text", Bulletin()}, dir_.path());
    ASSERT_EQ(text.status, 0) << text.err;
    rows_ = TextRows(text.out);
    ASSERT_GT(rows_.count(), 0);
  }

  TempDir dir_;
  TextRows rows_{""};
};

TEST_F(RenderedImagesTest, AnsiDrawnByAnsiloveShowsTheBulletinsColours) {
  const std::string ansilove = RequireProgram("ansilove", "ansilove");
  if (ansilove.empty()) {
    return;
  }
  const BinaryResult ansi = RunView({"--ansi", "-o", dir_ / "b.ans", Bulletin()}, dir_.path());
  ASSERT_EQ(ansi.status, 0) << ansi.err;
  const BinaryResult drawn =
      RunBinary(ansilove, {"-o", dir_ / "b.png", dir_ / "b.ans"}, dir_.path());
  ASSERT_EQ(drawn.status, 0) << drawn.out << drawn.err;

  // ansilove draws 8 x 16 cells, 80 columns as the SAUCE record says.
  const PngImage image = PngImage::Read(dir_ / "b.png");
  EXPECT_EQ(image.width(), 8 * kColumns);
  EXPECT_EQ(image.height(), 16 * rows_.count()) << "a row more or less than --text has";
  CheckCells(image, Grid{0, 0, 8, 16}, ExpectedCells(rows_), 0);
}

TEST_F(RenderedImagesTest, HtmlDrawnByChromiumShowsTheBulletinsColours) {
  const std::string chromium = RequireProgram("chromium", "chromium", "CHROMIUM");
  if (chromium.empty()) {
    return;
  }
  const BinaryResult html = RunView({"--html", "-o", dir_ / "b.html", Bulletin()}, dir_.path());
  ASSERT_EQ(html.status, 0) << html.err;
  std::vector<std::string> args = HeadlessChromiumArgs(dir_ / "profile");
  args.insert(args.end(), {"--window-size=900,520", "--screenshot=" + (dir_ / "b.png"),
                           "file://" + (dir_ / "b.html")});
  const BinaryResult drawn = RunBinary(chromium, args, dir_.path());
  ASSERT_EQ(drawn.status, 0) << drawn.err;

  // The picture starts with the page's first long run of black (its first
  // row is blank, on black), which the heading above it has none of; it
  // ends at the last row of pixels that differ from the page around it
  // (more than the faint edge of a glyph that juts out of its cell).
  const PngImage image = PngImage::Read(dir_ / "b.png");
  Box box{image.width(), image.height(), 0, 0};
  for (int y = 0; y < image.height() && box.x1 == 0; ++y) {
    for (int x = 0, run = 0; x < image.width(); ++x) {
      run = image.at(x, y) == kBlack ? run + 1 : 0;
      if (run > image.width() / 2) {
        box.y0 = y;
        box.x0 = x - run + 1;
        for (box.x1 = x + 1; box.x1 < image.width() && image.at(box.x1, y) == kBlack; ++box.x1) {
        }
        break;
      }
    }
  }
  for (int y = box.y0; y < image.height(); ++y) {
    for (int x = box.x0; x < box.x1; ++x) {
      if (!Near(image.at(x, y), kPageBackground, 12)) {
        box.y1 = y + 1;
      }
    }
  }
  ASSERT_LT(box.x0, box.x1) << "a screenshot of nothing but the page";
  ASSERT_LT(box.x1, image.width()) << "the picture does not fit the window";
  ASSERT_LT(box.y1, image.height()) << "the picture does not fit the window";
  const Grid grid{static_cast<double>(box.x0), static_cast<double>(box.y0),
                  static_cast<double>(box.x1 - box.x0) / kColumns,
                  static_cast<double>(box.y1 - box.y0) / rows_.count()};
  // 16 px DejaVu Sans Mono: 9.63 px a cell, 1.15 lines of 16 px a row.
  EXPECT_NEAR(grid.cell_width, 9.63, 0.1) << "not DejaVu Sans Mono (fonts-dejavu-core)?";
  EXPECT_NEAR(grid.cell_height, 18.4, 0.2) << "a row more or less than --text has";
  CheckCells(image, grid, ExpectedCells(rows_), 24);
}

}  // namespace
}  // namespace vh::testing
