// The display-file renderer: @-codes split from text however the bytes
// arrive, and the caller's screen they draw.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/cp437.h"
#include "platform/files/reading/text_reader.h"
#include "platform/text/utf8.h"
#include "support/cp437_text.h"
#include "view/display_codes.h"
#include "view/player.h"

namespace vh::view {
namespace {

// What the parser hands over, as text: T"..." for text (runs joined),
// C1F for a colour, S, P, N for the commands.
class Trace : public CodeHandler {
 public:
  // The parser may hand one run of text over in several pieces, depending on how the input was
  // split. Only the first piece writes the opening quote, so the trace is the same for each split.
  void Text(std::string_view bytes) override {
    if (!in_text_) {
      out_ += " T\"";
      in_text_ = true;
    }
    out_.append(bytes);
  }
  void Colour(std::uint8_t attr) override {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The high four bits give the first digit and the low four the second: 0x1F becomes C1F.
    Token(std::string("C") + kHex[attr >> 4] + kHex[attr & 15]);
  }
  void ClearScreen() override { Token("S"); }
  void Pause() override { Token("P"); }
  void NoPause() override { Token("N"); }
  // Closes a run still open at the end of the input. Each entry starts with a space, so the first
  // character is dropped; an empty trace is returned as it is, because substr(1) on it would
  // throw.
  std::string Result() {
    Close();
    return out_.empty() ? out_ : out_.substr(1);
  }

 private:
  void Close() {
    if (in_text_) {
      out_ += '"';
      in_text_ = false;
    }
  }
  void Token(const std::string& token) {
    Close();
    out_ += ' ' + token;
  }
  std::string out_;
  bool in_text_ = false;
};

std::string Parse(const std::vector<std::string_view>& pieces) {
  Trace trace;
  CodeParser parser(trace);
  for (const std::string_view piece : pieces) {
    parser.Feed(piece);
  }
  // A tail such as "@1F" could still become a code while more bytes may come. Finish says that
  // none will, so it has to run before the trace is read.
  parser.Finish();
  return trace.Result();
}

TEST(CodeParserTest, CodesAndTextHoweverTheBytesAreSplit) {
  struct Case {
    std::string_view bytes;
    std::string_view trace;
  };
  // An @ that ends no code may still open the next one: in "@C@CF@" the second @ leaves "@C" as
  // text and starts the colour CF.
  const Case cases[] = {
      {"@1F@Hi", "C1F T\"Hi\""},
      {"@8E@@07@", "C8E C07"},
      {"@NOPAUSE@@CLS@x@PAUSE@", "N S T\"x\" P"},
      {"@@1F@", "T\"@\" C1F"},  // a lone @ before a code
      {"a@b@c", "T\"a@b@c\""},
      {"@1f@", "T\"@1f@\""},  // lower-case digits are no colour
      {"@cls@@Pause@@XY@", "T\"@cls@@Pause@@XY@\""},
      {"@CLS@@", "S T\"@\""},
      {"@PAUSE X@", "T\"@PAUSE X@\""},
      {"@NOPAUSE", "T\"@NOPAUSE\""},  // cut off by the end of the file
      {"@1F", "T\"@1F\""},
      {"x@", "T\"x@\""},
      {"@C@CF@", "T\"@C\" CCF"},
      {"@@@", "T\"@@@\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse({c.bytes}), c.trace) << c.bytes;
    // Split in two at every place, and a byte at a time: the same result.
    for (std::size_t at = 0; at <= c.bytes.size(); ++at) {
      // The first and last splits feed an empty piece, which must change nothing.
      EXPECT_EQ(Parse({c.bytes.substr(0, at), c.bytes.substr(at)}), c.trace)
          << c.bytes << " split at " << at;
    }
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      bytes.push_back(c.bytes.substr(i, 1));
    }
    EXPECT_EQ(Parse(bytes), c.trace) << c.bytes << " a byte at a time";
  }
}

// The rows a display file leaves, in order.
class Rows : public RowSink {
 public:
  void TakeRow(const Row& row) override { rows.push_back(row); }
  std::vector<Row> rows;
};

std::vector<Row> Render(std::string_view bytes, std::size_t block = 64) {
  files::TextReader reader(std::make_unique<files::MemorySource>(bytes), block);
  Rows rows;
  RenderFile(reader, rows);
  return rows.rows;
}

// A row's glyphs as UTF-8, trailing blanks cut.
std::string Glyphs(const Row& row) {
  std::string text;
  for (const display::Cell& cell : row) {
    text += Utf8(display::Cp437ToUnicode(cell.glyph));
  }
  // For a row of blanks the search gives npos, and npos + 1 wraps to 0, so the result is empty.
  // Searching bytes is sound because a space never occurs inside a multi-byte UTF-8 sequence.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::vector<std::string> Texts(const std::vector<Row>& rows) {
  std::vector<std::string> texts;
  for (const Row& row : rows) {
    texts.push_back(Glyphs(row));
  }
  return texts;
}

using Lines = std::vector<std::string>;

TEST(CallerScreenTest, LinesAsACallerSeesThem) {
  const std::string x80(80, 'x');
  struct Case {
    std::string name;
    // Owns its bytes with their length, so the NUL case can be built from a pointer and a count;
    // from the literal alone it would stop at "A".
    std::string bytes;
    Lines rows;
  };
  // The wrap waits for an 81st character: done right after the 80th, it would leave an empty row
  // before "B". With tabs, "a" stands in column 1, "b" in 9 and "c" in 17. The Ctrl-Z literal is
  // in two parts because "\x1aC" would be read as one longer hex escape.
  const Case cases[] = {
      {"CR LF ends a line", "AB\r\nCD\r\n", {"AB", "CD"}},
      {"so does a lone LF", "AB\nCD", {"AB", "CD"}},
      {"CR alone goes back to column 1", "ABC\rX", {"XBC"}},
      {"80 columns and the line end take one row", x80 + "\r\nB", {x80, "B"}},
      {"81 columns wrap", x80 + "y", {x80, "y"}},
      {"TAB goes to the column after a multiple of 8", "a\tb\tc", {"a       b       c"}},
      {"blank lines before the text stay, those after go", "\r\n\r\nA\r\n\r\n\r\n", {"", "", "A"}},
      {"a clear sends the screen's rows on and starts afresh", "A\r\nB@CLS@C", {"A", "B", "C"}},
      {"a clear of an empty screen adds nothing", "@NOPAUSE@@CLS@\r\nA", {"", "A"}},
      {"escape and other control bytes are glyphs", "\x1b[2J\x07\x08\x0c\x7f", {"←[2J•◘♀⌂"}},
      {"Ctrl-Z ends the file",
       "A\r\nB\x1a"
       "C\r\n",
       {"A", "B"}},
      {"NUL is dropped", std::string("A\0B", 3), {"AB"}},
      {"an unknown code is shown", "@ZZ@@1F", {"@ZZ@@1F"}},
      {"CP437 glyphs", "\xdb\xb0\xcd\x03", {"█░═♥"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Texts(Render(c.bytes)), c.rows) << c.name;
    // Blocks of one byte part each CR from its LF and cut every code into pieces.
    EXPECT_EQ(Texts(Render(c.bytes, 1)), c.rows) << c.name << ", read a byte at a time";
  }
}

TEST(CallerScreenTest, ScrollingKeepsEveryRowInOrder) {
  std::string bytes;
  Lines expected;
  for (int i = 1; i <= 70; ++i) {
    bytes += "line " + std::to_string(i) + "\r\n";
    expected.push_back("line " + std::to_string(i));
  }
  bytes += "@CLS@after";
  expected.push_back("after");
  EXPECT_EQ(Texts(Render(bytes)), expected);
}

TEST(CallerScreenTest, ColoursAndBlinking) {
  // Row 0 holds A, B, C, a blank and D in columns 0 to 4, so column 5 is the first cell never
  // written.
  const std::vector<Row> rows = Render("A@1F@B@8E@C@07@ D\r\n@40@@CLS@");
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].attr, 0x07) << "light grey on black to begin with";
  EXPECT_EQ(rows[0][1].attr, 0x1F);
  EXPECT_EQ(rows[0][2].attr, 0x8E) << "background 8: blinking yellow on black";
  EXPECT_EQ(rows[0][4].attr, 0x07);
  EXPECT_EQ(rows[0][5].attr, 0x07) << "the rest of the row keeps its blank";
  // A clear in red fills the caller's whole screen with red.
  ASSERT_EQ(rows.size(), 1u + 25u);
  // Blank rows after the text are dropped elsewhere, but these 25 carry a colour and must stay.
  // The first and last cells stand for the whole screen.
  EXPECT_EQ(rows[1][0].attr, 0x40);
  EXPECT_EQ(rows[25][79].attr, 0x40);
}

}  // namespace
}  // namespace vh::view
