#pragma once

#include <string>

#include "platform/files/reading/text_reader.h"
#include "platform/files/writing/byte_sink.h"
#include "view/caller_screen.h"
#include "view/format.h"

namespace vh::view {

/// Turns the rows of a rendered display file into an output file.
class FormatWriter : public RowSink {
 public:
  /// The last row has been taken: writes what ends the file.
  virtual void Finish() = 0;
};

/// What an output says of its picture.
struct OutputInfo {
  std::string title;  // UTF-8: the page's title, the SAUCE title (as CP437, 35 bytes at most)
  std::string date;   // "CCYYMMDD", the date the picture was made (SAUCE)
};

/// Renders a whole display file in `format` (not the screen) to `out` and
/// commits it. `charset` is for the text and the web page; ANSI art is
/// code page 437 whatever it says.
void Convert(files::TextReader& reader,
             Format format,
             files::ByteSink& out,
             const OutputInfo& info,
             Charset charset = Charset::kUtf8);

}  // namespace vh::view
