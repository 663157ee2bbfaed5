// The output formats: ANSI art with its SAUCE record, the HTML page and
// plain text, byte for byte on small display files.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/files/reading/text_reader.h"
#include "platform/files/writing/byte_sink.h"
#include "view/format_writer.h"
#include "view/utf8_text.h"

namespace vh::view {
namespace {

// Wraps the view's own Convert, which differs by its parameters. The date is fixed so that the
// SAUCE date is the same on every run, and an output that was never committed fails the test even
// if its bytes are right.
std::string Convert(std::string_view bytes,
                    Format format,
                    const std::string& title = "HELLO1.BBS",
                    TextColours colours = TextColours::kNone) {
  files::TextReader reader(std::make_unique<files::MemorySource>(bytes));
  files::MemorySink out;
  Convert(reader, format, out, OutputInfo{title, "20261222"}, Charset::kUtf8, colours);
  EXPECT_TRUE(out.committed());
  return out.bytes();
}

std::uint32_t LittleEndian(std::string_view bytes) {
  std::uint32_t value = 0;
  // Goes from the last byte down, so the bytes 50 00 give 0, then 0 * 256 + 50h = 80. The test
  // compares before it decrements, which lets an unsigned index stop at zero. The cast keeps bytes
  // from 80h up from turning negative where char is signed.
  for (std::size_t i = bytes.size(); i-- > 0;) {
    value = value * 256 + static_cast<unsigned char>(bytes[i]);
  }
  return value;
}

// The ANSI file without its SAUCE record, and the record.
struct AnsiParts {
  std::string art;
  std::string sauce;
};

AnsiParts SplitAnsi(const std::string& file) {
  // The last 129 bytes are one Ctrl-Z and a record of 128 bytes. The art returned stops before the
  // Ctrl-Z, so its length can be compared with the size the record states.
  EXPECT_GE(file.size(), 129u);
  EXPECT_EQ(file[file.size() - 129], '\x1a') << "Ctrl-Z before the record";
  return {file.substr(0, file.size() - 129), file.substr(file.size() - 128)};
}

TEST(AnsiWriterTest, ColoursAsSgrAndRowsWithTheirLineEnds) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string art;
  };
  const std::string x80(80, 'x');
  // Each expected picture starts and ends with a reset, and each change of colour starts from 0,
  // so that bold or blinking cannot carry over from the colour before. For @9E@ the background 9
  // is 8 + 1, blinking on blue (5 and 44), and the foreground E is 8 + 6, bold yellow (1 and 33).
  // In the case of the full row, the blank moves a terminal that delays its wrap on to the next
  // row; without it the CR LF could merely end the full row and the empty one would be lost.
  const Case cases[] = {
      {"bright white on blue is bold 37 on 44; the row ends back in grey", "@1F@Hi\r\n",
       "\x1b[0m\x1b[0;1;37;44mHi\x1b[0;37;40m\r\n\x1b[0m"},
      {"blinking bright yellow on blue: background 9", "@9E@X",
       "\x1b[0m\x1b[0;1;5;33;44mX\x1b[0;37;40m\r\n\x1b[0m"},
      {"VGA's brown is ANSI's yellow, its red ANSI's red", "@06@a@04@b",
       "\x1b[0m\x1b[0;33;40ma\x1b[0;31;40mb\r\n\x1b[0m"},
      {"trailing blanks on black are left out, blanks in colour are not", "A   \r\n@10@  \r\n",
       "\x1b[0mA\r\n\x1b[0;30;44m  \x1b[0;37;40m\r\n\x1b[0m"},
      {"a full row has no line end; an empty row after it writes a blank", x80 + "\r\n\r\nB",
       "\x1b[0m" + x80 + " \r\nB\r\n\x1b[0m"},
      {"glyphs of control bytes are written as blanks", "a\x1b[2Jb\x07",
       "\x1b[0ma [2Jb\r\n\x1b[0m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitAnsi(Convert(c.bytes, Format::kAnsi)).art, c.art) << c.name;
  }
}

TEST(AnsiWriterTest, SauceRecordDescribesThePicture) {
  const std::string file = Convert("A\r\nB\r\nC", Format::kAnsi, "Today's callers \xE2\x98\xBA");
  const AnsiParts parts = SplitAnsi(file);
  const std::string& sauce = parts.sauce;
  // Stops the test here on a wrong size, because the offsets below count on all 128 bytes.
  ASSERT_EQ(sauce.size(), 128u);
  EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
  EXPECT_EQ(sauce.substr(7, 35), "Today's callers ?" + std::string(18, ' '))
      << "the title in code page 437, padded with blanks; its glyph at 01h is no byte to write";
  EXPECT_EQ(sauce.substr(42, 40), std::string(40, ' ')) << "no author, no group";
  EXPECT_EQ(sauce.substr(82, 8), "20261222");
  // The length counts the escape sequences and line ends of the art, not just its visible
  // characters.
  EXPECT_EQ(LittleEndian(sauce.substr(90, 4)), parts.art.size()) << "the size before Ctrl-Z";
  EXPECT_EQ(sauce[94], 1) << "character data";
  EXPECT_EQ(sauce[95], 1) << "ANSI";
  EXPECT_EQ(LittleEndian(sauce.substr(96, 2)), 80u) << "width";
  EXPECT_EQ(LittleEndian(sauce.substr(98, 2)), 3u) << "rows";
  EXPECT_EQ(sauce[104], 0) << "no comments";
  EXPECT_EQ(sauce[105], 0) << "blinking, not bright backgrounds";
  // The seven letters and 15 zero bytes fill 22 bytes, from offset 106 to the end of the record.
  EXPECT_EQ(sauce.substr(106), std::string("IBM VGA") + std::string(15, '\0'));
}

TEST(HtmlWriterTest, EscapedTextInColouredRunsOf80Columns) {
  const std::string page = Convert("@1F@<a&b>@9E@\xdb\r\n", Format::kHtml, "A <b> & \xff");
  EXPECT_NE(page.find("<title>A &lt;b&gt; &amp; \xEF\xBF\xBD</title>"), std::string::npos)
      << "the title escaped, a byte that is not UTF-8 replaced";
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  const std::size_t pre = page.find("<pre class=\"bbs\">");
  ASSERT_NE(pre, std::string::npos);
  // The opening tag is 17 characters long, and the first line end after it closes the row. The
  // five characters of <a&b>, one block and 74 blanks make 80 cells. The blanks after the text are
  // grey on black (f7 b0), although the last colour set was 9E.
  const std::string row = page.substr(pre + 17, page.find('\n', pre) - pre - 17);
  EXPECT_EQ(row,
            "<span class=\"f15 b1\">&lt;a&amp;b&gt;</span>"
            "<span class=\"f14 b1 k\">\xE2\x96\x88</span>"
            "<span class=\"f7 b0\">" +
                std::string(74, ' ') + "</span>");
  EXPECT_NE(page.find(".k{animation:"), std::string::npos) << "blinking by CSS";
  EXPECT_NE(page.find(".b1{background:#0000aa}"), std::string::npos);
  EXPECT_NE(page.find(".f14{color:#ffff55}"), std::string::npos);
  EXPECT_NE(page.find("<h1>A &lt;b&gt; &amp; \xEF\xBF\xBD</h1>"), std::string::npos)
      << "the title heads the page";
  EXPECT_EQ(page.find("<table"), std::string::npos) << "no calls' table: not a bulletin";
  EXPECT_EQ(page.find("aria-hidden"), std::string::npos) << "the text is all there is to read";
  EXPECT_TRUE(page.ends_with("</pre>\n</main>\n</body>\n</html>\n"));
}

// Without colours the blanks after "Hi" go even though they stand on blue. The no-break space
// (FFh) stays, with a glyph after it. An empty file gives no bytes, but the output must still be
// committed, as Convert checks.
TEST(TextWriterTest, GlyphsAsUtf8WithoutColoursOrTrailingBlanks) {
  EXPECT_EQ(Convert("@1F@Hi  \r\n\r\n@3B@\xb3\x03\xff\x1b\r\n", Format::kText),
            "Hi\n\n│♥\u00A0←\n");
  EXPECT_EQ(Convert("", Format::kText), "");
}

// With colours, each change of colour is an SGR sequence (a bright
// foreground as its bright colour), a blank in colour is kept, and a row in
// colour ends with a reset.
TEST(TextWriterTest, ColoursAsSgrWithEachColouredRowReset) {
  // A row that starts in grey on black gets no code at all, but a return to that colour within a
  // row must be written out as 37 on 40. In the third case the two blanks on red (40h) are kept
  // and the two on black after them are dropped, so the reset follows the red ones directly.
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } kCases[] = {
      {"plain rows have no codes", "Hi  \r\n", "Hi\n"},
      {"bright white on blue, then blinking yellow", "@1F@Hi @9E@\xdb\r\n",
       "\x1b[0;97;44mHi \x1b[0;5;93;44m\xE2\x96\x88\x1b[0m\n"},
      {"blanks on a colour stay, on black they go", "@40@  @07@  \r\n", "\x1b[0;30;41m  \x1b[0m\n"},
      {"grey on black after a colour is said", "@0C@red@07@ grey\r\n",
       "\x1b[0;91;40mred\x1b[0;37;40m grey\x1b[0m\n"},
      // A colour runs on to the next row, as on the caller's screen.
      {"a colour runs on", "@2A@one\r\ntwo\r\n",
       "\x1b[0;92;42mone\x1b[0m\n\x1b[0;92;42mtwo\x1b[0m\n"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Convert(c.bytes, Format::kText, "X", TextColours::kSgr), c.text) << c.name;
  }
}

// C3h needs a continuation byte and 28h is none, so only C3h is replaced and the "(" survives. ESC
// is valid UTF-8 but is replaced too. ED A0 80 would encode a surrogate, which UTF-8 forbids, and
// gives one replacement for each of its three bytes: with the ESC that makes four in a row.
TEST(CharacterSetTest, CleanUtf8) {
  EXPECT_EQ(CleanUtf8("ok \xC3\x28 \x1b\xED\xA0\x80"),
            "ok \xEF\xBF\xBD( \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vh::view
