// The text and the web page for a terminal whose character set is not
// UTF-8: nothing but ASCII bytes, so none of them can be a control code
// there.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/files/reading/text_reader.h"
#include "platform/files/writing/byte_sink.h"
#include "view/format_writer.h"

namespace vh::view {
namespace {

std::string Convert(std::string_view bytes, Format format, Charset charset) {
  files::TextReader reader(std::make_unique<files::MemorySource>(bytes));
  files::MemorySink out;
  Convert(reader, format, out, OutputInfo{"Caf\xC3\xA9 \xE2\x98\xBA", "20261222"}, charset);
  EXPECT_TRUE(out.committed());
  return out.bytes();
}

bool AllAscii(const std::string& bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// 9Bh (a cent sign in code page 437) then "6n" is a cursor position request
// to a terminal that takes 9Bh for CSI; as UTF-8 the box and block glyphs
// hold bytes 80h to 9Fh too ("─" is E2 94 80).
constexpr std::string_view kFile =
    "@1F@A\x9B"
    "6n \x01\xC4\xB3\xDB\xFF\x1B <&>\r\n";

TEST(AsciiOutputTest, TextWritesAQuestionMarkForEveryGlyphOutsideAscii) {
  const std::string text = Convert(kFile, Format::kText, Charset::kAscii);
  EXPECT_EQ(text, "A?6n ???? ? <&>\n") << "a no-break space (FFh) is a blank";
  EXPECT_EQ(Convert(kFile, Format::kText, Charset::kUtf8), "A¢6n ☺─│█\u00A0← <&>\n");
}

TEST(AsciiOutputTest, PageWritesCharacterReferencesForEverythingOutsideAscii) {
  const std::string page = Convert(kFile, Format::kHtml, Charset::kAscii);
  EXPECT_TRUE(AllAscii(page));
  EXPECT_NE(page.find("<title>Caf&#xE9; &#x263A;</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("<span class=\"f15 b1\">A&#xA2;6n &#x263A;&#x2500;&#x2502;&#x2588;&#xA0;"
                      "&#x2190; &lt;&amp;&gt;"),
            std::string::npos)
      << page;
  const std::string utf8 = Convert(kFile, Format::kHtml, Charset::kUtf8);
  EXPECT_NE(utf8.find("<span class=\"f15 b1\">A¢6n ☺─│█\u00A0← &lt;&amp;&gt;"), std::string::npos)
      << "UTF-8 where the terminal takes it";
}

}  // namespace
}  // namespace vh::view
