#include "platform/terminal/ncursesw/cell_drawing.h"

#include <algorithm>

#include <curses.h>
#include <term.h>

#include <array>
#include <cstdint>

#include "platform/display/cp437.h"
#include "platform/terminal/ncursesw/terminal_io.h"

namespace vh::terminal {
namespace {

// Terminals that take DECSCUSR cursor shapes without saying so in terminfo.
bool TakesCursorShapes(std::string_view term) {
  static constexpr std::string_view kFamilies[] = {"xterm", "tmux",  "rxvt-unicode", "alacritty",
                                                   "foot",  "kitty", "wezterm",      "vte"};
  for (const std::string_view family : kFamilies) {
    if (term.starts_with(family)) {
      return true;
    }
  }
  return false;
}

// The CP437 bytes drawn with each character of the terminal's line-drawing
// set (ACS) outside a UTF-8 locale, by the character's letter: ACS_VLINE is
// NCURSES_ACS('x'), and so on.
struct LineDrawing {
  std::string_view bytes;
  char acs;
};
constexpr LineDrawing kLineDrawing[] = {
    {"\xB3\xBA", 'x'},              // vertical line
    {"\xC4\xCD", 'q'},              // horizontal line
    {"\xDA\xC9\xD5\xD6", 'l'},      // upper left corner
    {"\xBF\xBB\xB7\xB8", 'k'},      // upper right corner
    {"\xC0\xC8\xD3\xD4", 'm'},      // lower left corner
    {"\xD9\xBC\xBD\xBE", 'j'},      // lower right corner
    {"\xC3\xC6\xC7\xCC", 't'},      // tee pointing right
    {"\xB4\xB5\xB6\xB9", 'u'},      // tee pointing left
    {"\xC1\xCA\xCF\xD0", 'v'},      // tee pointing up
    {"\xC2\xCB\xD1\xD2", 'w'},      // tee pointing down
    {"\xC5\xCE\xD7\xD8", 'n'},      // crossing
    {"\xB0\xB1\xB2", 'a'},          // shades: the checker board
    {"\xDB\xDC\xDD\xDE\xDF", '0'},  // blocks
    {"\xF8", 'f'},                  // degree
    {"\xF1", 'g'},                  // plus or minus
    {"\x07\xF9\xFA\xFE", '~'},      // bullet
    {"\x18\x1E", '-'},              // arrow up
    {"\x19\x1F", '.'},              // arrow down
    {"\x1A\x10", '+'},              // arrow right
    {"\x1B\x11", ','},              // arrow left
};

// The ACS letter of each byte, 0 for a byte without one.
constexpr auto kAcsLetter = [] {
  std::array<char, 256> letters{};
  for (const LineDrawing& drawing : kLineDrawing) {
    for (const char byte : drawing.bytes) {
      letters[static_cast<unsigned char>(byte)] = drawing.acs;
    }
  }
  return letters;
}();

// What a CP437 byte looks like outside a UTF-8 locale: itself in printable
// ASCII, else a line-drawing character, a blank for the two blank glyphs
// (00h and FFh), and "?" for the rest.
chtype NarrowGlyph(std::uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) {
    return byte;
  }
  if (byte == 0x00 || byte == 0xFF) {
    return ' ';
  }
  const char letter = kAcsLetter[byte];
  return letter != 0 ? NCURSES_ACS(letter) : chtype{'?'};
}

// Insert mode's tall cursor starts on one of the cell's top lines.
bool Tall(const display::Cursor& cursor) {
  return cursor.start_line <= 2;
}

}  // namespace

void DrawCells(const display::CellScreen& screen,
               const TerminalColours& colours,
               bool utf8,
               int rows) {
  for (int row = 1; row <= std::min(rows, display::kRows); ++row) {
    for (int col = 1; col <= display::kCols; ++col) {
      const display::Cell& cell = screen.At(row, col);
      const CellLook look = colours.LookOf(cell.attr);
      if (utf8) {
        wchar_t wide[2] = {static_cast<wchar_t>(display::Cp437ToUnicode(cell.glyph)), L'\0'};
        if (wide[0] == 0xA0) {
          wide[0] = L' ';
        }
        cchar_t c;
        setcchar(&c, wide, look.attributes, look.pair, nullptr);
        mvadd_wch(row - 1, col - 1, &c);
      } else {
        mvaddch(row - 1, col - 1,
                NarrowGlyph(cell.glyph) | look.attributes | COLOR_PAIR(look.pair));
      }
    }
  }
}

void CursorDrawing::Init(std::string_view term) {
  shape_set_ = Capability("Ss");
  very_visible_ = Capability("cvvis") != nullptr;
  if (const char* reset = Capability("Se")) {
    shape_reset_ = reset;
  }
  shapes_ = shape_set_ != nullptr || TakesCursorShapes(term);
}

void CursorDrawing::Place(const display::Cursor& cursor) const {
  if (!cursor.visible) {
    curs_set(0);
    return;
  }
  move(cursor.row - 1, cursor.col - 1);
  if (Tall(cursor) && !shapes_ && very_visible_) {
    // Without cursor shapes the tall cursor is the "very visible" one.
    // On screen (and tmux) that capability only changes a cursor that
    // is shown, so a hidden one is first shown the normal way.
    if (curs_set(2) == 0) {
      curs_set(1);
      curs_set(2);
    }
  } else {
    curs_set(1);
  }
}

void CursorDrawing::Shape(const display::Cursor& cursor) {
  if (!shapes_ || !cursor.visible) {
    return;
  }
  // Insert mode's tall cursor is a block, the normal one an underline.
  const int style = Tall(cursor) ? 2 : 4;
  if (style != shown_shape_) {
    WriteToTerminal(shape_set_ != nullptr ? tiparm(shape_set_, style)
                                          : "\x1B[" + std::to_string(style) + " q");
    shown_shape_ = style;
  }
}

void CursorDrawing::GiveBack(bool terminal_there) {
  if (terminal_there && shapes_ && shown_shape_ >= 0) {
    WriteToTerminal(shape_reset_);
  }
  shown_shape_ = -1;
}

}  // namespace vh::terminal
