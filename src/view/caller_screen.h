#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/display/cell_screen.h"

namespace vh::view {

inline constexpr int kScreenRows = display::kRows;  // a caller's screen: 80 x 25
inline constexpr int kScreenCols = display::kCols;
inline constexpr std::uint8_t kDefaultAttr = 0x07;  // light grey on black

using Row = std::array<display::Cell, kScreenCols>;

/// A cell that shows nothing: a blank glyph (20h, 00h or FFh) on black.
bool IsBlankCell(const display::Cell& cell);

/// Where the rows go that leave the caller's screen, in order: scrolled off
/// its top, or left on it by a clear or the end of the file.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void TakeRow(const Row& row) = 0;
};

/// The caller's 80 x 25 screen as the display file draws on it.
///
/// Each byte is drawn as its code page 437 glyph at the cursor, in the
/// current colour, except three: CR returns to column 1, LF starts the next
/// line (so files with CR LF and with LF line ends both show right), TAB
/// moves to the next column after a multiple of 8. No byte acts on the
/// terminal in any other way. Writing column 80 leaves the cursor there
/// until the next glyph, which goes to the start of the next line: a line
/// of exactly 80 columns and its line end take one row. A line feed on the
/// last row scrolls the screen up.
class CallerScreen {
 public:
  explicit CallerScreen(RowSink& gone) : gone_(gone) { Blank(kDefaultAttr); }

  /// Draws bytes (see above). When `more_` is set and a screenful of lines
  /// has gone by since the last pause, calls it before the next glyph or
  /// before a line feed would scroll a row off the top, whichever comes
  /// first: no row scrolls off the screen unseen.
  void Text(std::string_view bytes);
  void SetAttr(std::uint8_t attr) { attr_ = attr; }
  /// Hands the rows that show something to the sink, then blanks the
  /// screen in the current colour and homes the cursor.
  void Clear();
  /// The file has ended: the rows that show something go to the sink.
  void Finish();

  /// A screenful has gone by: called before the next glyph is drawn or the
  /// next scroll, with the count of lines restarted. Nothing is called
  /// while unset.
  class MoreHook {
   public:
    virtual ~MoreHook() = default;
    virtual void More() = 0;
  };
  void set_more_hook(MoreHook* hook) { more_ = hook; }
  /// Starts counting a screenful afresh (after a pause or a key).
  void RestartPage() { lines_since_pause_ = 0; }

  /// Row `index` from the top, 0..24.
  const Row& row(int index) const { return rows_[(top_ + index) % kScreenRows]; }
  int cursor_row() const { return row_; }  // 0..24
  int cursor_col() const { return col_; }  // 0..79
  /// Rows from the top that show something or that the cursor has reached.
  int UsedRows() const;

 private:
  void Blank(std::uint8_t attr);
  void LineFeed();
  void Put(std::uint8_t glyph);
  // Calls `more_` when a screenful of lines has gone by since the last pause.
  void PauseIfPageFull();

  RowSink& gone_;
  MoreHook* more_ = nullptr;
  // The rows as a ring, row 0 at top_: a scroll moves no row.
  std::array<Row, kScreenRows> rows_{};
  int top_ = 0;
  int row_ = 0;
  int col_ = 0;
  bool wrap_pending_ = false;
  std::uint8_t attr_ = kDefaultAttr;
  int lines_since_pause_ = 0;
  // Rows from the top that a glyph or a coloured clear has touched.
  int touched_rows_ = 0;
};

}  // namespace vh::view
