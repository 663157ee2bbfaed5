#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/writing/byte_sink.h"
#include "view/format_writer.h"

namespace vh::view {

/// ANSI art: CP437 glyphs, ESC [ ... m for colours (bright foreground as
/// bold, blinking as 5), CR LF line ends, then Ctrl-Z and a SAUCE record
/// for 80 columns. Every row is written to its last cell that shows
/// something; a row of all 80 columns has no line end after it, since the
/// renderer's own wrap at column 80 starts the next row. Glyph bytes 00h to
/// 1Fh are written as blanks: ANSI readers and terminals take those bytes
/// as control characters; for the same reason a control byte in the
/// SAUCE title (CP437's arrows and faces: "←" is 1Bh) is written as "?".
class AnsiWriter : public FormatWriter {
 public:
  AnsiWriter(files::ByteSink& out, OutputInfo info);
  void TakeRow(const Row& row) override;
  void Finish() override;

 private:
  void Put(std::string_view bytes);
  void SetAttr(std::uint8_t attr);

  files::ByteSink& out_;
  OutputInfo info_;
  std::string line_;
  std::uint8_t attr_ = kDefaultAttr;
  bool last_row_full_ = false;
  std::uint64_t bytes_ = 0;
  std::uint32_t rows_ = 0;
};

}  // namespace vh::view
