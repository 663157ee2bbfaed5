// The display-file viewer on arbitrary bytes, taken as a display file:
// - the code parser reads the same text and codes as a plain reading of the
//   whole file, whether it is fed at once, a byte at a time or in pieces of
//   the sizes the input picks; the rendered rows do not depend on the
//   reader's block size;
// - with page pauses on, no row scrolls off the caller's screen before it
//   has been shown at a pause;
// - the screen view shows its prompt or its status line whenever it waits
//   for a key;
// - the writers write what the rendering holds and nothing a terminal or a
//   browser would act on. ANSI: before the final Ctrl-Z and the 128-byte
//   SAUCE record no control byte but ESC starting ESC [ digits;... m and CR
//   LF pairs, and read back as a terminal reads it, the rendered rows in
//   their colours; the SAUCE text fields without control bytes. HTML and
//   text: UTF-8 without control characters but LF; the HTML has no "<" but
//   the page's own tags, and each row's 80 cells in their colours; the text
//   each row's glyphs.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_checks.h"
#include "key_stream.h"
#include "platform/display/cp437.h"
#include "platform/display/vga_colours.h"
#include "platform/files/reading/text_reader.h"
#include "platform/files/writing/byte_sink.h"
#include "platform/kit/kit.h"
#include "platform/terminal/headless/headless_backend.h"
#include "platform/text/utf8.h"
#include "support/recording_backend.h"
#include "view/caller_screen.h"
#include "view/display_codes.h"
#include "view/format_writer.h"
#include "view/pager.h"
#include "view/player.h"
#include "view/utf8_text.h"

namespace {

using vh::display::Cell;
using vh::fuzz::Fail;
using vh::view::CallerScreen;
using vh::view::kScreenCols;
using vh::view::Row;

// Text or a code as the parser hands it over: adjacent text joined, a code
// as the bytes that make it.
struct Event {
  bool code = false;
  std::string bytes;
  bool operator==(const Event&) const = default;
};

void Append(std::vector<Event>& events, bool code, std::string_view bytes) {
  if (!code && !events.empty() && !events.back().code) {
    events.back().bytes += bytes;
  } else {
    events.push_back({code, std::string(bytes)});
  }
}

class Recorder : public vh::view::CodeHandler {
 public:
  std::vector<Event> events;

  void Text(std::string_view bytes) override {
    if (bytes.empty()) {
      Fail("the parser handed over empty text");
    }
    Append(events, false, bytes);
  }
  void Colour(std::uint8_t attr) override {
    static constexpr char kHex[] = "0123456789ABCDEF";
    Append(events, true, std::string{'@', kHex[attr >> 4], kHex[attr & 15], '@'});
  }
  void ClearScreen() override { Append(events, true, "@CLS@"); }
  void Pause() override { Append(events, true, "@PAUSE@"); }
  void NoPause() override { Append(events, true, "@NOPAUSE@"); }
};

bool IsUpperHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The file read plainly, all at once: a code wherever one stands in full,
// every other byte text.
std::vector<Event> PlainReading(std::string_view bytes) {
  std::vector<Event> events;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::string_view rest = bytes.substr(i);
    std::size_t code = 0;
    for (const std::string_view word : {"@CLS@", "@PAUSE@", "@NOPAUSE@"}) {
      if (rest.starts_with(word)) {
        code = word.size();
      }
    }
    if (rest.size() >= 4 && rest[0] == '@' && IsUpperHex(rest[1]) && IsUpperHex(rest[2]) &&
        rest[3] == '@') {
      code = 4;
    }
    Append(events, code > 0, rest.substr(0, std::max<std::size_t>(code, 1)));
    i += std::max<std::size_t>(code, 1);
  }
  return events;
}

// Feeds the bytes in pieces of the given sizes, in turn (all at once when
// there are none).
void FeedInPieces(vh::view::CodeParser& parser,
                  std::string_view bytes,
                  const std::vector<std::size_t>& pieces) {
  for (std::size_t k = 0; !bytes.empty(); ++k) {
    const std::size_t size = pieces.empty() ? bytes.size() : pieces[k % pieces.size()];
    parser.Feed(bytes.substr(0, size));
    bytes.remove_prefix(std::min(size, bytes.size()));
  }
  parser.Finish();
}

std::vector<Event> Parse(std::string_view bytes, const std::vector<std::size_t>& pieces) {
  Recorder recorder;
  vh::view::CodeParser parser(recorder);
  FeedInPieces(parser, bytes, pieces);
  return recorder.events;
}

struct RowCollector : vh::view::RowSink {
  std::vector<Row> rows;
  void TakeRow(const Row& row) override { rows.push_back(row); }
};

std::vector<Row> Render(const std::string& file, std::size_t block_size) {
  vh::files::TextReader reader(std::make_unique<vh::files::MemorySource>(file), block_size);
  RowCollector rows;
  vh::view::RenderFile(reader, rows);
  return rows.rows;
}

// Page pauses -----------------------------------------------------------

// Counts the rows that scroll off the caller's screen since the last pause:
// at a pause the rows down to the cursor's are seen (the ones below it
// hold nothing), so at most that many may go before the next pause.
class PageWatch : public vh::view::PauseHost, public vh::view::RowSink {
 public:
  void set_screen(const CallerScreen* screen) { screen_ = screen; }
  vh::view::AfterPause AtPause() override {
    Seen();
    return vh::view::AfterPause::kGoOn;
  }
  vh::view::AfterPause AtMore() override {
    Seen();
    return vh::view::AfterPause::kGoOn;
  }
  void TakeRow(const Row&) override {
    if (clearing) {
      return;  // the file clears the screen: its rows go, not by a scroll
    }
    if (paging && ++scrolled_ > seen_) {
      Fail("a row scrolled off the caller's screen before it was shown at a pause");
    }
  }
  void Cleared() { seen_ = scrolled_ = 0; }

  bool clearing = false;
  bool paging = true;

 private:
  void Seen() {
    seen_ = screen_->cursor_row() + 1;
    scrolled_ = 0;
  }
  const CallerScreen* screen_ = nullptr;
  int seen_ = 0;
  int scrolled_ = 0;
};

class WatchedPlayer : public vh::view::Player {
 public:
  WatchedPlayer(CallerScreen& screen, PageWatch& watch) : Player(screen, &watch), watch_(watch) {}
  void ClearScreen() override {
    watch_.clearing = true;
    Player::ClearScreen();
    watch_.clearing = false;
    watch_.Cleared();
  }
  void NoPause() override {
    watch_.paging = false;
    Player::NoPause();
  }

 private:
  PageWatch& watch_;
};

void CheckPagePauses(std::string_view file, const std::vector<std::size_t>& pieces) {
  PageWatch watch;
  CallerScreen screen(watch);
  watch.set_screen(&screen);
  WatchedPlayer player(screen, watch);
  vh::view::CodeParser parser(player);
  FeedInPieces(parser, file, pieces);
}

// The screen view ----------------------------------------------------------

void CheckScreenView(const std::string& file, const std::vector<int>& keys) {
  vh::testing::RecordingBackend backend;
  backend.set_idle_limit(1);
  backend.ScriptKeys(keys);
  vh::kit::Kit kit(backend);
  backend.on_wait = [&] {
    for (int row = 1; row <= vh::display::kRows; ++row) {
      if (kit.screen().RowBytes(row).find("\xB3 q leaves") != std::string::npos) {
        return;
      }
    }
    Fail("the screen view waits for a key with neither its prompt nor its status line shown");
  };
  vh::files::TextReader reader(std::make_unique<vh::files::MemorySource>(file));
  try {
    vh::view::ViewOnScreen(kit, reader, "FUZZ.BBS");
  } catch (const vh::terminal::ScriptExhausted&) {
  }
}

// Output checks ------------------------------------------------------------

// The code point at bytes[i] (advancing i), or -1 when the bytes there are
// not well-formed UTF-8.
long NextUtf8(std::string_view bytes, std::size_t& i) {
  const vh::Utf8Char c = vh::DecodeUtf8(bytes.substr(i));
  i += c.length;
  return c.status == vh::Utf8Status::kCharacter ? static_cast<long>(c.code_point) : -1;
}

void CheckUtf8WithoutControls(std::string_view bytes, const char* what) {
  for (std::size_t i = 0; i < bytes.size();) {
    const long c = NextUtf8(bytes, i);
    if (c < 0) {
      Fail(what);
    }
    if ((c < 0x20 && c != '\n') || (c >= 0x7F && c < 0xA0)) {
      Fail(what);
    }
  }
}

bool IsBlankGlyph(std::uint8_t glyph) {
  return glyph == ' ' || glyph == 0x00 || glyph == 0xFF;
}

void CheckText(const std::string& out, const std::vector<Row>& rows) {
  CheckUtf8WithoutControls(out, "the text is not UTF-8 without control characters");
  std::string expected;
  for (const Row& row : rows) {
    int count = kScreenCols;
    while (count > 0 && IsBlankGlyph(row[count - 1].glyph)) {
      --count;
    }
    for (int i = 0; i < count; ++i) {
      expected += vh::Utf8(vh::display::Cp437ToUnicode(row[i].glyph));
    }
    expected += '\n';
  }
  if (out != expected) {
    Fail("the text is not the rendered rows' glyphs");
  }
}

// Reads HTML text up to the next "<": the characters it stands for. Fails
// on a ">" or an "&" that begins no entity the writer uses.
std::u32string HtmlText(std::string_view html, std::size_t& i) {
  std::u32string text;
  while (i < html.size() && html[i] != '<') {
    if (html[i] == '>') {
      Fail("a bare > in the HTML");
    }
    if (html[i] == '&') {
      bool known = false;
      for (const auto& [entity, c] : {std::pair<std::string_view, char32_t>{"&amp;", U'&'},
                                      {"&lt;", U'<'},
                                      {"&gt;", U'>'},
                                      {"&quot;", U'"'}}) {
        if (html.substr(i).starts_with(entity)) {
          text += c;
          i += entity.size();
          known = true;
          break;
        }
      }
      if (!known) {
        Fail("an & in the HTML that begins no entity");
      }
      continue;
    }
    text += static_cast<char32_t>(NextUtf8(html, i));
  }
  return text;
}

bool Take(std::string_view html, std::size_t& i, std::string_view expected) {
  if (!html.substr(i).starts_with(expected)) {
    return false;
  }
  i += expected.size();
  return true;
}

// A number of one or two digits, or -1.
int TakeNumber(std::string_view html, std::size_t& i) {
  int n = -1;
  for (int digits = 0; digits < 2 && i < html.size() && html[i] >= '0' && html[i] <= '9';
       ++digits, ++i) {
    n = (n < 0 ? 0 : n * 10) + (html[i] - '0');
  }
  return n;
}

// Reads the rest of a page after its rows: only the writer's own tags, and
// text between them as HtmlText reads it.
void CheckHtmlTags(std::string_view html, std::size_t i) {
  static constexpr std::string_view kTags[] = {"<div class=\"sr\">",
                                               "</div>",
                                               "<table>",
                                               "</table>",
                                               "<caption>",
                                               "</caption>",
                                               "<thead>",
                                               "</thead>",
                                               "<tbody>",
                                               "</tbody>",
                                               "<tr>",
                                               "</tr>",
                                               "<th scope=\"col\">",
                                               "<th scope=\"row\">",
                                               "</th>",
                                               "<td>",
                                               "</td>",
                                               "</main>",
                                               "</body>",
                                               "</html>"};
  while (i < html.size()) {
    HtmlText(html, i);
    if (i == html.size()) {
      break;
    }
    bool known = false;
    for (const std::string_view tag : kTags) {
      if (Take(html, i, tag)) {
        known = true;
        break;
      }
    }
    if (!known) {
      Fail("a tag after the HTML rows that is not the writer's");
    }
  }
}

void CheckHtml(const std::string& out, const std::vector<Row>& rows, const std::string& title) {
  CheckUtf8WithoutControls(out, "the HTML is not UTF-8 without control characters");
  // The page's start, as it is for an empty file.
  static const std::string kStart = [] {
    vh::files::TextReader reader(std::make_unique<vh::files::MemorySource>(""));
    vh::files::MemorySink sink;
    vh::view::Convert(reader, vh::view::Format::kHtml, sink, vh::view::OutputInfo{"t", ""});
    return sink.bytes().substr(0, sink.bytes().find("<title>") + 7);
  }();
  const std::string_view html = out;
  std::size_t i = 0;
  if (!Take(html, i, kStart)) {
    Fail("the HTML does not begin with the page's head");
  }
  const std::u32string shown = HtmlText(html, i);
  std::u32string expected;
  const std::string clean = vh::view::CleanUtf8(title);
  for (std::size_t k = 0; k < clean.size();) {
    expected += static_cast<char32_t>(NextUtf8(clean, k));
  }
  if (!title.empty() && shown != expected) {
    Fail("the HTML title is not the title");
  }
  std::size_t heading = html.find("<h1>", i);
  if (heading == std::string_view::npos || (heading += 4, HtmlText(html, heading) != shown)) {
    Fail("the HTML heading is not the title");
  }
  i = html.find("<pre class=\"bbs\"", heading);
  if (i == std::string_view::npos) {
    Fail("no <pre> in the HTML");
  }
  i = html.find('>', i) + 1;
  for (const Row& row : rows) {
    int col = 0;
    while (!Take(html, i, "\n")) {
      const bool opened = Take(html, i, "<span class=\"f");
      const int fg = TakeNumber(html, i);
      const bool b = Take(html, i, " b");
      const int bg = TakeNumber(html, i);
      const bool blink = Take(html, i, " k");
      if (!opened || !b || fg < 0 || fg > 15 || bg < 0 || bg > 7 || !Take(html, i, "\">")) {
        Fail("a tag in the HTML rows that is not the writer's <span>");
      }
      const std::u32string text = HtmlText(html, i);
      if (text.empty() || !Take(html, i, "</span>")) {
        Fail("a span in the HTML rows that is empty or not closed");
      }
      const int attr = (blink ? 0x80 : 0) | bg << 4 | fg;
      for (const char32_t c : text) {
        if (col == kScreenCols || row[col].attr != attr ||
            vh::display::Cp437ToUnicode(row[col].glyph) != c) {
          Fail("an HTML row is not the rendered row");
        }
        ++col;
      }
    }
    if (col != kScreenCols) {
      Fail("an HTML row of other than 80 cells");
    }
  }
  if (!Take(html, i, "</pre>\n") || !html.ends_with("</main>\n</body>\n</html>\n")) {
    Fail("the HTML does not end with the page's own end");
  }
  CheckHtmlTags(html, i);
}

// The ANSI body read as a terminal reads it (a glyph in column 80 leaves the
// cursor there until the next glyph), or as a viewer that wraps at once
// does: the rows of cells it draws. Fails on a byte that would act on a
// terminal in any other way.
std::vector<std::vector<Cell>> ReadAnsi(std::string_view body, bool wrap_at_once) {
  // The order is its own inverse: it takes an ANSI colour number to VGA's.
  const auto& ansi_to_vga = vh::display::kVgaToAnsi;
  std::vector<std::vector<Cell>> rows(1);
  bool pending = false;
  int fg = 7;
  int bg = 0;
  bool bright = false;
  bool blink = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const auto c = static_cast<unsigned char>(body[i]);
    if (c == 0x1B) {
      if (i + 1 >= body.size() || body[i + 1] != '[') {
        Fail("an ESC in the ANSI art not followed by [");
      }
      std::size_t j = i + 2;
      std::vector<int> params(1, 0);
      for (; j < body.size() && ((body[j] >= '0' && body[j] <= '9') || body[j] == ';'); ++j) {
        if (body[j] == ';') {
          params.push_back(0);
        } else if ((params.back() = params.back() * 10 + (body[j] - '0')) > 255) {
          Fail("an overlong number in an ANSI colour");
        }
      }
      if (j >= body.size() || body[j] != 'm') {
        Fail("an escape sequence in the ANSI art that is not ESC [ digits;... m");
      }
      for (const int p : params) {
        if (p == 0) {
          fg = 7, bg = 0, bright = false, blink = false;
        } else if (p == 1) {
          bright = true;
        } else if (p == 5) {
          blink = true;
        } else if (p >= 30 && p <= 37) {
          fg = ansi_to_vga[p - 30];
        } else if (p >= 40 && p <= 47) {
          bg = ansi_to_vga[p - 40];
        } else {
          Fail("an ANSI colour code the writer has no use for");
        }
      }
      i = j;
    } else if (c == '\r') {
      if (i + 1 >= body.size() || body[i + 1] != '\n') {
        Fail("a CR in the ANSI art not followed by LF");
      }
      ++i;
      rows.emplace_back();
      pending = false;
    } else if (c < 0x20) {
      Fail("a control byte in the ANSI art");
    } else {
      if (pending) {
        rows.emplace_back();
        pending = false;
      }
      rows.back().push_back(
          Cell{c, static_cast<std::uint8_t>((blink ? 0x80 : 0) | bg << 4 | fg | (bright ? 8 : 0))});
      if (rows.back().size() == static_cast<std::size_t>(kScreenCols)) {
        if (wrap_at_once) {
          rows.emplace_back();
        } else {
          pending = true;
        }
      }
    }
  }
  return rows;
}

std::uint32_t LittleEndian(std::string_view bytes) {
  std::uint32_t value = 0;
  for (std::size_t k = bytes.size(); k-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(bytes[k]);
  }
  return value;
}

void CheckAnsi(const std::string& out, const std::vector<Row>& rows) {
  constexpr std::size_t kSauce = 128;
  if (out.size() < kSauce + 1 || out[out.size() - kSauce - 1] != '\x1a') {
    Fail("the ANSI art does not end with Ctrl-Z and a 128-byte record");
  }
  const std::string_view body = std::string_view(out).substr(0, out.size() - kSauce - 1);
  const std::string_view sauce = std::string_view(out).substr(out.size() - kSauce);
  if (!sauce.starts_with("SAUCE00")) {
    Fail("the record after the Ctrl-Z is not SAUCE00");
  }
  // Title, author, group and date.
  for (const char c : sauce.substr(7, 83)) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      Fail("a control byte in the SAUCE record's text");
    }
  }
  if (LittleEndian(sauce.substr(90, 4)) != body.size()) {
    Fail("the SAUCE file size is not the size of the art");
  }
  if (LittleEndian(sauce.substr(96, 2)) != static_cast<std::uint32_t>(kScreenCols) ||
      LittleEndian(sauce.substr(98, 2)) != std::min<std::size_t>(rows.size(), 0xFFFF)) {
    Fail("the SAUCE width or row count is not the art's");
  }
  for (const bool wrap_at_once : {false, true}) {
    const auto drawn = ReadAnsi(body, wrap_at_once);
    // At most one row more: the one the last line end or wrap begins.
    if (drawn.size() < rows.size() || drawn.size() > rows.size() + 1 ||
        (drawn.size() > rows.size() && !drawn.back().empty())) {
      Fail("the ANSI art draws another number of rows than the rendering holds");
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (int col = 0; col < kScreenCols; ++col) {
        // The art holds a blank for a control byte's glyph.
        const Cell cell{rows[r][col].glyph < 0x20 ? std::uint8_t{' '} : rows[r][col].glyph,
                        rows[r][col].attr};
        if (static_cast<std::size_t>(col) >= drawn[r].size()) {
          if (!vh::view::IsBlankCell(cell)) {
            Fail("the ANSI art leaves out a cell that shows something");
          }
        } else if (drawn[r][col] != cell) {
          Fail("the ANSI art draws a cell other than the rendering's");
        }
      }
    }
  }
}

std::string Convert(const std::string& file,
                    vh::view::Format format,
                    const vh::view::OutputInfo& info) {
  vh::files::TextReader reader(std::make_unique<vh::files::MemorySource>(file));
  vh::files::MemorySink sink;
  vh::view::Convert(reader, format, sink, info);
  if (!sink.committed()) {
    Fail("an output was not committed");
  }
  return sink.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const std::size_t block = data.ConsumeIntegralInRange<std::size_t>(1, 300);
  std::vector<std::size_t> pieces;
  for (int i = data.ConsumeIntegralInRange(0, 6); i > 0; --i) {
    pieces.push_back(data.ConsumeIntegralInRange<std::size_t>(1, 40));
  }
  std::vector<int> keys;
  for (int i = data.ConsumeIntegralInRange(0, 24); i > 0; --i) {
    keys.push_back(vh::fuzz::NextKey(data));
  }
  const std::size_t title_at = data.ConsumeIntegral<std::uint16_t>();
  const std::size_t title_length = data.ConsumeIntegralInRange<std::size_t>(0, 48);
  const std::string file = data.ConsumeRemainingBytesAsString();
  // The title (UTF-8 from the command line, or the file's name) is any
  // bytes: a slice of the file.
  const std::string title = file.substr(std::min(title_at, file.size()), title_length);

  const std::vector<Event> plain = PlainReading(file);
  if (Parse(file, {}) != plain || Parse(file, {1}) != plain || Parse(file, pieces) != plain) {
    Fail("the parser read other text or codes than the plain reading of the file");
  }
  const std::vector<Row> rows = Render(file, vh::files::TextReader::kDefaultBlockSize);
  if (Render(file, block) != rows) {
    Fail("the rendered rows depend on the reader's block size");
  }
  CheckPagePauses(file, pieces);
  CheckScreenView(file, keys);

  const vh::view::OutputInfo info{title, "19931203"};
  CheckAnsi(Convert(file, vh::view::Format::kAnsi, info), rows);
  CheckHtml(Convert(file, vh::view::Format::kHtml, info), rows, title);
  CheckText(Convert(file, vh::view::Format::kText, info), rows);
  return 0;
}
