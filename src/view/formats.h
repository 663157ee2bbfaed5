#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/byte_sink.h"
#include "platform/dos/text_reader.h"
#include "view/caller_screen.h"
#include "view/options.h"

namespace vh::view {

/// Turns the rows of a rendered display file into an output file.
class FormatWriter : public RowSink {
 public:
  /// The last row has been taken: writes what ends the file.
  virtual void Finish() = 0;
};

/// The characters a text output may use. kAscii is for a terminal whose
/// character set is not UTF-8: it takes bytes 80h to 9Fh, which UTF-8 is
/// full of, for control codes (9Bh starts a control sequence). The text
/// output then writes "?" for every glyph outside ASCII, the web page a
/// character reference ("&#x2502;" for "│").
enum class Charset { kUtf8, kAscii };

/// What an output says of its picture.
struct OutputInfo {
  std::string title;  // UTF-8: the page's title, the SAUCE title (as CP437, 35 bytes at most)
  std::string date;   // "CCYYMMDD", the date the picture was made (SAUCE)
};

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
  AnsiWriter(dos::ByteSink& out, OutputInfo info);
  void TakeRow(const Row& row) override;
  void Finish() override;

 private:
  void Put(std::string_view bytes);
  void SetAttr(std::uint8_t attr);

  dos::ByteSink& out_;
  OutputInfo info_;
  std::string line_;
  std::uint8_t attr_ = kDefaultAttr;
  bool last_row_full_ = false;
  std::uint64_t bytes_ = 0;
  std::uint32_t rows_ = 0;
};

/// One self-contained UTF-8 HTML page: the rows in a <pre> of 80 columns,
/// each run of one colour a <span> with the 16 VGA colours as classes,
/// blinking by a CSS animation.
class HtmlWriter : public FormatWriter {
 public:
  /// `title` is UTF-8; it is escaped here.
  HtmlWriter(dos::ByteSink& out, std::string_view title, Charset charset = Charset::kUtf8);
  void TakeRow(const Row& row) override;
  void Finish() override;

 private:
  dos::ByteSink& out_;
  Charset charset_;
  std::string line_;
};

/// Plain UTF-8 text (or ASCII, see Charset): each row's glyphs without
/// their trailing blanks, LF line ends, no colours.
class TextWriter : public FormatWriter {
 public:
  explicit TextWriter(dos::ByteSink& out, Charset charset = Charset::kUtf8)
      : out_(out), charset_(charset) {}
  void TakeRow(const Row& row) override;
  void Finish() override { out_.Commit(); }

 private:
  dos::ByteSink& out_;
  Charset charset_;
  std::string line_;
};

/// Renders a whole display file in `format` (not the screen) to `out` and
/// commits it. `charset` is for the text and the web page; ANSI art is
/// code page 437 whatever it says.
void Convert(dos::TextReader& reader,
             Format format,
             dos::ByteSink& out,
             const OutputInfo& info,
             Charset charset = Charset::kUtf8);

/// Text as code page 437 bytes: UTF-8 characters the code page has become
/// their byte, others (and bytes that are not UTF-8) "?"; control
/// characters become "?" too.
std::string Utf8ToCp437(std::string_view utf8);
/// Text fit for a UTF-8 page: bytes that are not UTF-8, and control
/// characters, become U+FFFD.
std::string CleanUtf8(std::string_view bytes);

}  // namespace vh::view
