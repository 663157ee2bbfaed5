/*
 * Draws bytes into a ring of 25 rows and passes rows to the sink as they scroll off, or when the
 * screen is cleared or ended. Text handles CR, LF and TAB itself and sends the first glyph of a
 * run through Put, which settles a pending wrap and a due pause before drawing.
 */
#include "view/caller_screen.h"

#include <algorithm>

namespace vh::view {

bool IsBlankCell(const display::Cell& cell) {
  const bool blank_glyph = cell.glyph == ' ' || cell.glyph == 0x00 || cell.glyph == 0xFF;
  // The mask covers the background bits alone: 87h (blinking on black) is still blank, 17h is not.
  return blank_glyph && (cell.attr & 0x70) == 0;
}

int CallerScreen::UsedRows() const {
  return std::max(touched_rows_, row_ + (col_ > 0 || wrap_pending_ ? 1 : 0));
}

void CallerScreen::Blank(std::uint8_t attr) {
  for (Row& row : rows_) {
    row.fill(display::Cell{' ', attr});
  }
  top_ = 0;
  // A coloured clear shows on all 25 rows, so Finish must hand them over even if no glyph follows.
  touched_rows_ = (attr & 0x70) != 0 ? kScreenRows : 0;
}

void CallerScreen::LineFeed() {
  wrap_pending_ = false;
  col_ = 0;
  if (row_ == kScreenRows - 1) {
    // The top row is about to scroll away: a screenful of empty lines
    // must pause as a screenful of text does, before it goes.
    PauseIfPageFull();
  }
  ++lines_since_pause_;
  if (row_ < kScreenRows - 1) {
    ++row_;
    return;
  }
  Row& leaving = rows_[top_];
  gone_.TakeRow(leaving);
  leaving.fill(display::Cell{' ', kDefaultAttr});
  top_ = (top_ + 1) % kScreenRows;
  touched_rows_ = std::max(touched_rows_ - 1, 0);
}

void CallerScreen::PauseIfPageFull() {
  if (more_ != nullptr && lines_since_pause_ >= kScreenRows - 1) {
    lines_since_pause_ = 0;
    more_->More();
  }
}

void CallerScreen::Put(std::uint8_t glyph) {
  if (wrap_pending_) {
    LineFeed();
  }
  PauseIfPageFull();
  rows_[(top_ + row_) % kScreenRows][col_] = display::Cell{glyph, attr_};
  touched_rows_ = std::max(touched_rows_, row_ + 1);
  if (col_ == kScreenCols - 1) {
    wrap_pending_ = true;
  } else {
    ++col_;
  }
}

void CallerScreen::Text(std::string_view bytes) {
  const auto is_glyph = [](char c) { return c != '\r' && c != '\n' && c != '\t'; };
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i++];
    switch (c) {
      case '\r':
        col_ = 0;
        wrap_pending_ = false;
        break;
      case '\n':
        LineFeed();
        break;
      case '\t':
        if (!wrap_pending_) {
          // Column index 3 goes to 8, and 8 to 16; from 72 on, 80 is cut to 79, so a tab never
          // wraps.
          col_ = std::min((col_ / 8 + 1) * 8, kScreenCols - 1);
        }
        break;
      default: {
        Put(static_cast<std::uint8_t>(c));
        // The glyphs after it on the same row need none of Put's checks.
        Row& row = rows_[(top_ + row_) % kScreenRows];
        while (!wrap_pending_ && i < bytes.size() && is_glyph(bytes[i])) {
          row[col_] = display::Cell{static_cast<std::uint8_t>(bytes[i++]), attr_};
          if (col_ == kScreenCols - 1) {
            wrap_pending_ = true;
          } else {
            ++col_;
          }
        }
        break;
      }
    }
  }
}

void CallerScreen::Finish() {
  // Rows below the last touched one are left out even if the cursor reached them. Nothing is
  // reset, so a second call would send the same rows again.
  const int used = touched_rows_;
  for (int i = 0; i < used; ++i) {
    gone_.TakeRow(row(i));
  }
}

void CallerScreen::Clear() {
  // Must come before Blank, which overwrites these rows.
  Finish();
  Blank(attr_);
  row_ = 0;
  col_ = 0;
  wrap_pending_ = false;
  lines_since_pause_ = 0;
}

}  // namespace vh::view
