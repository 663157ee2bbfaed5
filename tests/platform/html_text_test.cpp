// Text for a web page: nothing of it ever markup, nothing in it that HTML
// forbids.
#include "platform/text/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vh {
namespace {

TEST(HtmlTextTest, EscapedAndCleaned) {
  const struct {
    const char* what;
    std::string utf8;
    bool ascii_only;
    std::string html;
  } kCases[] = {
      {"markup and quotes", "<a href=\"x\">&'</a>", false,
       "&lt;a href=&quot;x&quot;&gt;&amp;'&lt;/a&gt;"},
      {"UTF-8 as it stands", "Gr\xC3\xBC\xC3\x9F \xE2\x80\x94", false, "Grüß —"},
      {"outside ASCII as references", "\xC3\xBC\xE2\x80\x94", true, "&#xFC;&#x2014;"},
      {"control characters, C0 and C1", "a\x1B[2J\x7F\xC2\x9B", false, "a\uFFFD[2J\uFFFD\uFFFD"},
      {"each byte that is not UTF-8", "\xFF\xE2\x82 \xED\xA0\x80", false,
       "\uFFFD\uFFFD\uFFFD \uFFFD\uFFFD\uFFFD"},
  };
  // The expected text counts replacements: a malformed sequence gives one U+FFFD for each byte, so
  // the surrogate ED A0 80 gives three, while the C1 control C2 9B is one valid character and
  // gives one.
  for (const auto& c : kCases) {
    std::string html;
    AppendHtmlUtf8(html, c.utf8, c.ascii_only);
    EXPECT_EQ(html, c.html) << c.what;
  }
  EXPECT_EQ(HtmlUtf8("<&>"), "&lt;&amp;&gt;");
}

// The zone is fixed first, and tzset makes the C library take it up. The time lies 39900 seconds
// into its UTC day, which is 11 hours and 5 minutes.
TEST(HtmlTextTest, TheMadeTimeInLocalTime) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  EXPECT_EQ(HtmlMadeTime(1798369500),
            "<time datetime=\"2026-12-27T11:05\">12/27/26 at 11:05</time>");
}

}  // namespace
}  // namespace vh
