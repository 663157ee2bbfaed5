// Lines built from unchecked data, as they reach the sysop's terminal.
#include "platform/text/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vh {
namespace {

using Charset = TerminalCharset;

TEST(PrintableCauseTest, NoControlReachesTheTerminalRawOrEncoded) {
  const struct {
    const char* name;
    std::string cause;
    Charset charset;
    std::string shown;
  } kCases[] = {
      {"plain text", "cannot open \"/srv/bbs/a b.cfg\"", Charset::kUtf8,
       "cannot open \"/srv/bbs/a b.cfg\""},
      {"C0 and DEL",
       "a\x1b[2J\r\n\x7f"
       "b",
       Charset::kUtf8, "a\\x1B[2J\\x0D\\x0A\\x7Fb"},
      {"the edges of C0: 1Fh is one, a blank and ~ are not", "\x1f \x7e\x7f", Charset::kUtf8,
       "\\x1F ~\\x7F"},
      {"a raw CSI and OSC",
       "x\x9b"
       "6n\x9d"
       "2;pwned\x9c",
       Charset::kUtf8, "x\\x9B6n\\x9D2;pwned\\x9C"},
      {"C1 controls as UTF-8",
       "x\xc2\x9b"
       "6n \xc2\x80 \xc2\x9f",
       Charset::kUtf8, "x\\xC2\\x9B6n \\xC2\\x80 \\xC2\\x9F"},
      {"valid UTF-8 stays readable", "Jos\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x9e \xc2\xa0",
       Charset::kUtf8, "Jos\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x9e \xc2\xa0"},
      {"code page 437 bytes are no UTF-8", "M\x81LLER \xdb\xdb", Charset::kUtf8,
       "M\\x81LLER \\xDB\\xDB"},
      {"a sequence cut short, overlong, a surrogate", "\xe2\x82 \xc0\xaf \xed\xa0\x80",
       Charset::kUtf8, "\\xE2\\x82 \\xC0\\xAF \\xED\\xA0\\x80"},
      {"a lead byte at the very end", "end\xc3", Charset::kUtf8, "end\\xC3"},
      // An 8-bit terminal reads 9Bh as CSI wherever it stands, also as the
      // second byte of a valid UTF-8 character (C7 9B is U+01DB).
      {"8-bit: C1 bytes anywhere",
       "\xc7\x9b \x9b"
       "6n \xc2\x85",
       Charset::kEightBit, "\xc7\\x9B \\x9B6n \xc2\\x85"},
      {"8-bit: the edges of C1, 80h and 9Fh, and A0h after them", "\x7e\x80\x9f\xa0",
       Charset::kEightBit, "~\\x80\\x9F\xa0"},
      {"8-bit: A0h to FFh are characters", "Jos\xe9 \xa0\xff\x1b", Charset::kEightBit,
       "Jos\xe9 \xa0\xff\\x1B"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(PrintableCause(c.cause, c.charset), c.shown) << c.name;
  }
}

TEST(PrintableCauseTest, LongTextKeepsItsStartAndItsEnd) {
  const std::string digits(100000, '7');
  const std::string cause = "number too large: " + digits + " (line 12)";
  const std::string shown = PrintableCause(cause);
  EXPECT_LT(shown.size(), 450u);
  EXPECT_EQ(shown.rfind("number too large: 777", 0), 0u) << shown;
  EXPECT_NE(shown.find("[..."), std::string::npos) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 12), "77 (line 12)");
  // The mark counts what is not shown, so start, mark and end add up.
  const std::size_t mark = shown.find("[...");
  const std::size_t mark_end = shown.find("...]") + 4;
  const std::size_t left_out = std::stoul(shown.substr(mark + 4));
  EXPECT_EQ(mark + left_out + (shown.size() - mark_end), cause.size()) << shown;

  // Exactly at the limit nothing is cut; a byte more is, and the count of
  // what the mark says was left out still adds up.
  const std::string limit(kMaxShownBytes, 'a');
  EXPECT_EQ(PrintableCause(limit), limit);
  const std::string over = PrintableCause(limit + "b");
  const std::size_t over_mark = over.find("[...");
  ASSERT_NE(over_mark, std::string::npos) << over;
  EXPECT_EQ(
      over_mark + std::stoul(over.substr(over_mark + 4)) + (over.size() - (over.find("...]") + 4)),
      kMaxShownBytes + 1)
      << over;
  EXPECT_TRUE(over.ends_with("ab")) << over;

  // Characters are never cut in two, and the escapes of the kept bytes stay whole.
  std::string euros;
  for (int i = 0; i < 300; ++i) {
    euros += "\xe2\x82\xac\x1b";
  }
  const std::string cut = PrintableCause(euros);
  const std::size_t at = cut.find("[...");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(cut.substr(at - 4, 4), "\\x1B") << "the head ends after a whole character";
  const std::size_t after = cut.find("...]") + 4;
  EXPECT_EQ(cut.substr(after, 3), "\xe2\x82\xac") << "the tail starts at a character";
  EXPECT_EQ(cut.substr(cut.size() - 4), "\\x1B");
}

}  // namespace
}  // namespace vh
