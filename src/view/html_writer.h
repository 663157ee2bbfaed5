#pragma once

#include <string>
#include <string_view>

#include "platform/files/writing/byte_sink.h"
#include "view/format.h"
#include "view/format_writer.h"

namespace vh::view {

/// One self-contained UTF-8 HTML page: the rows in a <pre> of 80 columns,
/// each run of one colour a <span> with the 16 VGA colours as classes,
/// blinking by a CSS animation.
class HtmlWriter : public FormatWriter {
 public:
  /// `title` is UTF-8; it is escaped here.
  HtmlWriter(files::ByteSink& out, std::string_view title, Charset charset = Charset::kUtf8);
  void TakeRow(const Row& row) override;
  void Finish() override;

 private:
  files::ByteSink& out_;
  Charset charset_;
  std::string line_;
};

}  // namespace vh::view
