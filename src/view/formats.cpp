#include "view/formats.h"

#include <array>
#include <cstdio>
#include <memory>
#include <utility>

#include "platform/display/cp437.h"
#include "platform/display/vga_colours.h"
#include "platform/text/utf8.h"
#include "view/player.h"

namespace vh::view {
namespace {

using display::Cell;

// The 16 VGA text colours.
constexpr std::array<const char*, 16> kVgaRgb = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

constexpr char32_t kReplacement = U'\uFFFD';

// The code point at bytes[i] (advancing i past it), or kReplacement for a
// byte that does not begin a well-formed character (advancing one byte).
char32_t NextCodePoint(std::string_view bytes, std::size_t& i) {
  const Utf8Char c = DecodeUtf8(bytes.substr(i));
  if (c.status != Utf8Status::kCharacter) {
    ++i;
    return kReplacement;
  }
  i += c.length;
  return c.code_point;
}

bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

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

void AppendHtmlEscaped(std::string& out, char32_t c, Charset charset) {
  if (charset == Charset::kAscii && c >= 0x80) {
    char reference[16];
    std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(c));
    out += reference;
    return;
  }
  switch (c) {
    case U'&':
      out += "&amp;";
      break;
    case U'<':
      out += "&lt;";
      break;
    case U'>':
      out += "&gt;";
      break;
    case U'"':
      out += "&quot;";
      break;
    default:
      out += Utf8(c);
      break;
  }
}

// Each CP437 byte's glyph as text and as HTML text (escaped) in one
// character set, made once: a large file has millions of cells.
struct GlyphTable {
  std::array<std::string, 256> text;
  std::array<std::string, 256> html;
  explicit GlyphTable(Charset charset) {
    for (int byte = 0; byte < 256; ++byte) {
      const char32_t c = display::Cp437ToUnicode(static_cast<std::uint8_t>(byte));
      if (charset == Charset::kUtf8 || c < 0x80) {
        text[byte] = Utf8(c);
      } else {
        text[byte] = c == 0xA0 ? " " : "?";  // a no-break space is a blank to the eye
      }
      AppendHtmlEscaped(html[byte], c, charset);
    }
  }
};

const GlyphTable& Glyphs(Charset charset) {
  static const GlyphTable utf8(Charset::kUtf8);
  static const GlyphTable ascii(Charset::kAscii);
  return charset == Charset::kAscii ? ascii : utf8;
}

// The glyph byte the ANSI file holds for a cell.
char AnsiGlyph(std::uint8_t glyph) {
  return glyph < 0x20 ? ' ' : static_cast<char>(glyph);
}

// How many cells of the row the ANSI file must hold: up to its last cell
// that shows something.
int CellsToWrite(const Row& row) {
  int count = kScreenCols;
  while (count > 0 &&
         IsBlankCell(Cell{static_cast<std::uint8_t>(AnsiGlyph(row[count - 1].glyph)),
                          row[count - 1].attr})) {
    --count;
  }
  return count;
}

}  // namespace

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = NextCodePoint(utf8, i);
    const int byte = IsControl(c) ? -1 : display::UnicodeToCp437(c);
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

std::string CleanUtf8(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const char32_t c = NextCodePoint(bytes, i);
    out += Utf8(IsControl(c) ? kReplacement : c);
  }
  return out;
}

// ANSI ---------------------------------------------------------------------

AnsiWriter::AnsiWriter(dos::ByteSink& out, OutputInfo info)
    : out_(out), info_(std::move(info)) {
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
  const int foreground = attr & 0x0F;
  line_ += "\x1b[0;";
  if ((foreground & 8) != 0) {
    line_ += "1;";
  }
  if ((attr & 0x80) != 0) {
    line_ += "5;";
  }
  line_ += '3';
  line_ += static_cast<char>('0' + display::kVgaToAnsi[foreground & 7]);
  line_ += ";4";
  line_ += static_cast<char>('0' + display::kVgaToAnsi[(attr >> 4) & 7]);
  line_ += 'm';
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
  AppendField(sauce, Utf8ToCp437(info_.title), 35, ' ');
  AppendField(sauce, "", 20, ' ');  // author
  AppendField(sauce, "", 20, ' ');  // group
  AppendField(sauce, info_.date, 8, ' ');
  AppendLittleEndian(sauce, static_cast<std::uint32_t>(bytes_), 4);
  sauce += '\x01';                       // data type: character
  sauce += '\x01';                       // file type: ANSI
  AppendLittleEndian(sauce, kScreenCols, 2);
  AppendLittleEndian(sauce, rows_ > 0xFFFF ? 0xFFFF : rows_, 2);
  AppendLittleEndian(sauce, 0, 2);
  AppendLittleEndian(sauce, 0, 2);
  sauce += '\x00';                       // no comment block
  sauce += '\x00';                       // flags: blinking, not bright backgrounds
  AppendField(sauce, "IBM VGA", 22, '\0');
  out_.Write(sauce);
  out_.Commit();
}

// HTML ---------------------------------------------------------------------

namespace {

std::string HtmlHead(std::string_view title, Charset charset) {
  std::string head =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>";
  const std::string clean = CleanUtf8(title);
  for (std::size_t i = 0; i < clean.size();) {
    AppendHtmlEscaped(head, NextCodePoint(clean, i), charset);
  }
  head +=
      "</title>\n"
      "<style>\n"
      "html{background:#1c1c1c}\n"
      "body{margin:0;padding:16px}\n"
      "pre.bbs{display:inline-block;margin:0;padding:0;background:#000;color:#aaaaaa;"
      "font-family:\"DejaVu Sans Mono\",\"Noto Sans Mono\",\"Liberation Mono\",\"Cascadia Mono\","
      "Consolas,Menlo,monospace;font-size:16px;line-height:1.15}\n"
      "pre.bbs span{display:inline-block;height:1.15em;vertical-align:top}\n";
  for (int i = 0; i < 16; ++i) {
    head += ".f" + std::to_string(i) + "{color:" + kVgaRgb[i] + "}";
    if (i < 8) {
      head += ".b" + std::to_string(i) + "{background:" + kVgaRgb[i] + "}";
    }
    head += '\n';
  }
  head +=
      ".k{animation:blink 1.07s step-end infinite}\n"
      "@keyframes blink{50%{color:transparent}}\n"
      "@media (prefers-reduced-motion:reduce){.k{animation:none}}\n"
      "</style>\n"
      "</head>\n"
      "<body>\n"
      "<pre class=\"bbs\">";
  return head;
}

}  // namespace

HtmlWriter::HtmlWriter(dos::ByteSink& out, std::string_view title, Charset charset)
    : out_(out), charset_(charset) {
  out_.Write(HtmlHead(title, charset));
}

void HtmlWriter::TakeRow(const Row& row) {
  line_.clear();
  const GlyphTable& glyphs = Glyphs(charset_);
  for (int i = 0; i < kScreenCols;) {
    const std::uint8_t attr = row[i].attr;
    line_ += "<span class=\"f" + std::to_string(attr & 0x0F) + " b" +
             std::to_string((attr >> 4) & 7) + ((attr & 0x80) != 0 ? " k\">" : "\">");
    for (; i < kScreenCols && row[i].attr == attr; ++i) {
      line_ += glyphs.html[row[i].glyph];
    }
    line_ += "</span>";
  }
  line_ += '\n';
  out_.Write(line_);
}

void HtmlWriter::Finish() {
  out_.Write("</pre>\n</body>\n</html>\n");
  out_.Commit();
}

// Text ---------------------------------------------------------------------

void TextWriter::TakeRow(const Row& row) {
  line_.clear();
  int count = kScreenCols;
  while (count > 0 && IsBlankCell(display::Cell{row[count - 1].glyph, 0})) {
    --count;
  }
  const GlyphTable& glyphs = Glyphs(charset_);
  for (int i = 0; i < count; ++i) {
    line_ += glyphs.text[row[i].glyph];
  }
  line_ += '\n';
  out_.Write(line_);
}

void Convert(dos::TextReader& reader,
             Format format,
             dos::ByteSink& out,
             const OutputInfo& info,
             Charset charset) {
  std::unique_ptr<FormatWriter> writer;
  switch (format) {
    case Format::kAnsi:
      writer = std::make_unique<AnsiWriter>(out, info);
      break;
    case Format::kHtml:
      writer = std::make_unique<HtmlWriter>(out, info.title, charset);
      break;
    case Format::kText:
    case Format::kScreen:
      writer = std::make_unique<TextWriter>(out, charset);
      break;
  }
  RenderFile(reader, *writer);
  writer->Finish();
}

}  // namespace vh::view
