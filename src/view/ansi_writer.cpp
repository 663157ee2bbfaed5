#include "view/ansi_writer.h"

#include <algorithm>
#include <utility>

#include "platform/display/cp437.h"
#include "view/sgr.h"

namespace vh::view {
namespace {

using display::Cell;

void AppendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

// A field of the SAUCE record: the text cut or padded to `width` bytes. The
// record is part of the file, so whatever shows the file shows it too: a
// control byte (CP437's arrows and faces, from a title of "←" or "☺") is
// written as "?", or a terminal would act on it.
void AppendField(std::string& out, std::string_view text, std::size_t width, char pad) {
  text = text.substr(0, width);
  for (const char c : text) {
    out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  }
  out.append(width - text.size(), pad);
}

// The glyph byte the ANSI file holds for a cell.
char AnsiGlyph(std::uint8_t glyph) {
  return glyph < 0x20 ? ' ' : static_cast<char>(glyph);
}

// How many cells of the row the ANSI file must hold: up to its last cell
// that shows something.
int CellsToWrite(const Row& row) {
  int count = kScreenCols;
  while (count > 0 && IsBlankCell(Cell{static_cast<std::uint8_t>(AnsiGlyph(row[count - 1].glyph)),
                                       row[count - 1].attr})) {
    --count;
  }
  return count;
}

}  // namespace

AnsiWriter::AnsiWriter(files::ByteSink& out, OutputInfo info) : out_(out), info_(std::move(info)) {
  Put("\x1b[0m");
}

void AnsiWriter::Put(std::string_view bytes) {
  out_.Write(bytes);
  bytes_ += bytes.size();
}

void AnsiWriter::SetAttr(std::uint8_t attr) {
  if (attr == attr_) {
    return;
  }
  attr_ = attr;
  line_ += SgrOf(attr, BrightForeground::kBold);
}

void AnsiWriter::TakeRow(const Row& row) {
  line_.clear();
  // After a full row the cursor already stands at the start of this one;
  // an empty row must still put something there, or a terminal that waits
  // with its wrap would take the line end as that of the full row.
  const int count = std::max(CellsToWrite(row), last_row_full_ ? 1 : 0);
  for (int i = 0; i < count; ++i) {
    SetAttr(row[i].attr);
    line_ += AnsiGlyph(row[i].glyph);
  }
  last_row_full_ = count == kScreenCols;
  if (!last_row_full_) {
    if ((attr_ & 0xF0) != 0) {
      SetAttr(kDefaultAttr);  // no colour runs on past the row
    }
    line_ += "\r\n";
  }
  Put(line_);
  ++rows_;
}

void AnsiWriter::Finish() {
  Put("\x1b[0m");
  std::string sauce;
  sauce += '\x1a';
  sauce += "SAUCE00";
  AppendField(sauce, display::Utf8ToCp437(info_.SauceTitle()), 35, ' ');
  AppendField(sauce, "", 20, ' ');  // author
  AppendField(sauce, "", 20, ' ');  // group
  AppendField(sauce, info_.date, 8, ' ');
  AppendLittleEndian(sauce, static_cast<std::uint32_t>(bytes_), 4);
  sauce += '\x01';  // data type: character
  sauce += '\x01';  // file type: ANSI
  AppendLittleEndian(sauce, kScreenCols, 2);
  AppendLittleEndian(sauce, rows_ > 0xFFFF ? 0xFFFF : rows_, 2);
  AppendLittleEndian(sauce, 0, 2);
  AppendLittleEndian(sauce, 0, 2);
  sauce += '\x00';  // no comment block
  sauce += '\x00';  // flags: blinking, not bright backgrounds
  AppendField(sauce, "IBM VGA", 22, '\0');
  out_.Write(sauce);
  out_.Commit();
}

}  // namespace vh::view
