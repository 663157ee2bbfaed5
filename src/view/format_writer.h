#pragma once

#include <ctime>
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
  /// UTF-8: the SAUCE title (as CP437, 35 bytes at most) and the page's
  /// whole title; when empty, the caption is the SAUCE title and the page's
  /// title is the board's name and the caption.
  std::string title;
  std::string date;             // "CCYYMMDD", the date the picture was made (SAUCE)
  std::string caption = {};     // UTF-8: what the page shows ("today's callers")
  std::string stats_page = {};  // a link from the page to the statistics' page, or empty
  std::time_t made = 0;         // when the picture was made, for the page (0: not said)

  /// The SAUCE title: the title, else the caption.
  const std::string& SauceTitle() const { return title.empty() ? caption : title; }
};

/// Renders a whole display file in `format` (not the screen) to `out` and
/// commits it. `charset` is for the text and the web page; ANSI art is
/// code page 437 whatever it says. `colours` is for the text.
void Convert(files::TextReader& reader,
             Format format,
             files::ByteSink& out,
             const OutputInfo& info,
             Charset charset = Charset::kUtf8,
             TextColours colours = TextColours::kNone);

}  // namespace vh::view
