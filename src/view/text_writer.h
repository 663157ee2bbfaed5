#pragma once

#include <string>

#include "platform/files/writing/byte_sink.h"
#include "view/format.h"
#include "view/format_writer.h"

namespace vh::view {

/// Plain UTF-8 text (or ASCII, see Charset): each row's glyphs without
/// their trailing blanks, LF line ends. Without colours every cell counts
/// by its glyph alone; with kSgr each change of colour is an SGR sequence
/// (bright foregrounds as the bright colours), a blank on a colour is kept,
/// and a row with a colour of its own resets it before its line end.
class TextWriter : public FormatWriter {
 public:
  explicit TextWriter(files::ByteSink& out,
                      Charset charset = Charset::kUtf8,
                      TextColours colours = TextColours::kNone)
      : out_(out), charset_(charset), colours_(colours) {}
  void TakeRow(const Row& row) override;
  void Finish() override { out_.Commit(); }

 private:
  files::ByteSink& out_;
  Charset charset_;
  TextColours colours_;
  std::string line_;
};

}  // namespace vh::view
