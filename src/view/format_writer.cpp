/*
 * Picks the writer for the asked format, has the display file rendered into it as rows, then lets
 * it write its ending.
 */
#include "view/format_writer.h"

#include <memory>

#include "view/ansi_writer.h"
#include "view/html_writer.h"
#include "view/player.h"
#include "view/text_writer.h"

namespace vh::view {

void Convert(files::TextReader& reader,
             Format format,
             files::ByteSink& out,
             const OutputInfo& info,
             Charset charset,
             TextColours colours) {
  std::unique_ptr<FormatWriter> writer;
  switch (format) {
    case Format::kAnsi:
      writer = std::make_unique<AnsiWriter>(out, info);
      break;
    case Format::kHtml:
      writer = std::make_unique<HtmlWriter>(out, info, charset);
      break;
    case Format::kText:
    case Format::kScreen:
      // The screen view has no writer here and shares the text one, so `writer` is set for every
      // Format value.
      writer = std::make_unique<TextWriter>(out, charset, colours);
      break;
  }
  RenderFile(reader, *writer);
  writer->Finish();
}

}  // namespace vh::view
