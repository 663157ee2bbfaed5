#pragma once

#include <string>

#include "platform/files/writing/byte_sink.h"
#include "view/format.h"
#include "view/format_writer.h"

namespace vh::view {

/// Plain UTF-8 text (or ASCII, see Charset): each row's glyphs without
/// their trailing blanks, LF line ends, no colours.
class TextWriter : public FormatWriter {
 public:
  explicit TextWriter(files::ByteSink& out, Charset charset = Charset::kUtf8)
      : out_(out), charset_(charset) {}
  void TakeRow(const Row& row) override;
  void Finish() override { out_.Commit(); }

 private:
  files::ByteSink& out_;
  Charset charset_;
  std::string line_;
};

}  // namespace vh::view
