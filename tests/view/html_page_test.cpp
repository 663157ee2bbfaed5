// The bulletin's web page: the title made of the board's name (read from
// the title bar the board's display files carry) and the caption, when it
// was made, the link to the statistics, and the calls and totals a screen
// reader gets in place of the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "board/display_text.h"
#include "platform/files/reading/text_reader.h"
#include "platform/files/writing/byte_sink.h"
#include "support/cp437_text.h"
#include "support/sample_log.h"
#include "support/temp_dir.h"
#include "support/text_search.h"
#include "view/bulletin_calls.h"
#include "view/format_writer.h"
#include "view/player.h"

namespace vh::view {
namespace {

using testing::Between;

// Takes the whole OutputInfo, unlike a plain conversion by title, because the tests here vary the
// caption, the link and the time as well. It fails the test if the page was not committed.
std::string Page(std::string_view bytes, const OutputInfo& info, Charset charset = Charset::kUtf8) {
  files::TextReader reader(std::make_unique<files::MemorySource>(bytes));
  files::MemorySink out;
  Convert(reader, Format::kHtml, out, info, charset);
  EXPECT_TRUE(out.committed());
  return out.bytes();
}

std::string SampleBulletin() {
  return testing::ReadFile(testing::TestDataDir() + "/sample_bulletin.bbs");
}

// The text between the first `from` and the `to` after it.
// The calls a reader finds in a display file.
struct Reading {
  // Empty when the file has no title bar, so tests check it before they read it.
  std::optional<std::string> board;
  std::vector<ShownCall> calls;
  std::optional<ShownTotals> totals;
};

// Renders the file as the viewer does and hands each finished row to a BulletinReader, in order
// from the top. A row that yields a call is kept at once. The board's name and the totals are
// asked for only after RenderFile returns, when the reader has seen every row.
Reading Read(std::string_view bytes) {
  struct Sink : RowSink {
    void TakeRow(const Row& row) override {
      // Rows that are no call, such as the title bar and the headings, give an empty result and
      // are passed over.
      if (auto call = reader.Read(row)) {
        calls.push_back(*call);
      }
    }
    BulletinReader reader;
    std::vector<ShownCall> calls;
  } sink;
  files::TextReader text(std::make_unique<files::MemorySource>(bytes));
  RenderFile(text, sink);
  return {sink.reader.board_name(), sink.calls, sink.reader.totals()};
}

// An explicit title replaces both the board's name and the caption. With an empty title the two
// are joined by a dash, and a file that names no board leaves the caption alone. The page's title
// and its heading must agree in each bulletin case.
TEST(HtmlPageTest, TheTitleIsTheBoardsNameAndTheCaption) {
  struct Case {
    std::string what;
    OutputInfo info;
    std::string title;
  };
  const Case cases[] = {
      {"a bulletin and a caption",
       {.title = "", .date = "", .caption = "today's callers"},
       "VESPER HOLLOW BBS — today's callers"},
      {"--title is the whole title",
       {.title = "Callers <today>", .date = "", .caption = "today's callers"},
       "Callers &lt;today&gt;"},
  };
  for (const Case& c : cases) {
    const std::string page = Page(SampleBulletin(), c.info);
    EXPECT_EQ(Between(page, "<title>", "</title>"), c.title) << c.what;
    EXPECT_EQ(Between(page, "<h1>", "</h1>"), c.title) << c.what;
  }
  const std::string plain =
      Page("Just text\r\n", {.title = "", .date = "", .caption = "notes.txt"});
  EXPECT_EQ(Between(plain, "<title>", "</title>"), "notes.txt")
      << "a file without a title bar names no board";
}

TEST(HtmlPageTest, SaysWhenItWasMadeAndLinksTheStatistics) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // The expected text below holds only because the time zone was set to UTC above: the page shows
  // local time.
  const std::time_t made = 1798369500;  // 2026-12-27 11:05 UTC
  const std::string page = Page(SampleBulletin(), {.title = "",
                                                   .date = "",
                                                   .caption = "today's callers",
                                                   .stats_page = "stats.html?a=1&b=\"2\"",
                                                   .made = made});
  // The whole header is compared, so the link's address must have its & and its quotes escaped, or
  // the attribute would end early at the first quote.
  EXPECT_EQ(Between(page, "<header>", "</header>"),
            "\n<h1>VESPER HOLLOW BBS — today's callers</h1>\n"
            "<p>Made <time datetime=\"2026-12-27T11:05\">12/27/26 at 11:05</time>. "
            "<a href=\"stats.html?a=1&amp;b=&quot;2&quot;\">The board's statistics</a></p>\n");
  EXPECT_EQ(Page("x", {.title = "t", .date = ""}).find("Made"), std::string::npos)
      << "no time given, none said";
}

TEST(HtmlPageTest, ABulletinsCallsAndTotalsStandInAHiddenTable) {
  const std::string page = Page(SampleBulletin(), {.title = "", .date = "", .caption = "c"});
  EXPECT_NE(page.find("<pre class=\"bbs\" aria-hidden=\"true\">"), std::string::npos)
      << "the glyphs are not read out";
  // The minutes agree with the rows below: 18 + 125 + 5 + 1 = 149.
  EXPECT_EQ(Between(page, "<caption>", "</caption>"),
            "The calls of the bulletin: 4 calls, 149 minutes, 1 new user");
  // The rows are compared as a whole, so the order of the columns counts too. The double blanks
  // inside MAX  PAUSE  POWER must come through as they are.
  EXPECT_EQ(Between(page, "<tbody>\n", "</tbody>"),
            "<tr><th scope=\"row\">JOHN SMITH</th><td>ANYTOWN, FL</td><td>2400</td><td>0</td>"
            "<td>1</td><td>1</td><td>18</td><td>07:15</td><td>07:33</td><td>signed off</td></tr>\n"
            "<tr><th scope=\"row\">ALEXANDRA KONSTAN</th><td>NORTH LITTLE ROC</td><td>14400</td>"
            "<td>10</td><td>0</td><td>0</td><td>125</td><td>08:30</td><td>10:35</td>"
            "<td>dropped carrier</td></tr>\n"
            "<tr><th scope=\"row\">SYSOP</th><td>HOME locally</td><td>LOCAL</td><td>1</td>"
            "<td>1</td><td>0</td><td>5</td><td>11:02</td><td>11:07</td><td>signed off</td></tr>\n"
            "<tr><th scope=\"row\">MAX  PAUSE  POWER</th><td>CLS CITY  c</td><td>300</td>"
            "<td>0</td><td>0</td><td>1</td><td>1</td><td>11:20</td><td>11:21</td>"
            "<td>signed off</td></tr>\n");
  // If the table were missing, find would return npos, the largest value. The first comparison
  // would then pass, but the second would fail.
  const std::size_t table = page.find("<div class=\"sr\">\n<table>");
  EXPECT_GT(table, page.find("</pre>")) << "after the picture";
  EXPECT_LT(table, page.find("</main>"));
}

// A call row as the bulletin writes it: the name, the place and the rest.
std::string CallRow(const std::string& name, const std::string& rest) {
  // Without the colour codes, which take no cells, the row has 3 cells of border and blank, 17 of
  // name, 2 blanks, 16 of place and 2 blanks: 40 before `rest`. The right border adds 4 more, so a
  // `rest` of more than 36 characters wraps past column 80.
  return testing::Cp437("@78@▌@3B@▌ @3F@") + board::PadRight(name, 17) + "  " +
         board::PadRight("SOMEWHERE, ST", 16) + "  " + rest + testing::Cp437(" @3B@▐@08@ @78@▐") +
         "\r\n";
}

TEST(HtmlPageTest, RowsThatAreHardToReadAreReadRight) {
  const std::string bulletin = SampleBulletin();
  // The calls start after the line end (two bytes) of the heading row. Everything from there to
  // `rows_end` is swapped for the row under test, while the title bar, the headings and the totals
  // stay the sample's own.
  const std::size_t rows_at = bulletin.find("\r\n", bulletin.find("Caller's Name")) + 2;
  const std::size_t rows_end = bulletin.find(testing::Cp437("@78@▌  @70@."));
  ASSERT_LT(rows_at, rows_end);
  const auto with_rows = [&](const std::string& rows) {
    return bulletin.substr(0, rows_at) + rows + bulletin.substr(rows_end);
  };
  struct Case {
    std::string what;
    std::string row;
    std::string name, speed, uploads, downloads, minutes, ended;
  };
  // The first row's `rest` is 40 characters long, so the row takes 40 + 40 + 4 = 84 cells and its
  // right border lands on the next row. The other cases vary the number of words: after the place
  // there are usually eight, but seven without the minutes and nine with a speed of two words, so
  // counting words from the left alone would mix up the fields.
  const Case cases[] = {
      {"counts so wide the row wraps past 80 columns",
       CallRow("WIDE  ONE", "14400  1234 56789  0  12   10:00 10:12 N"), "WIDE  ONE", "14400",
       "1234", "56789", "12", "N"},
      {"no minutes in the log: one word fewer",
       CallRow("NO MINUTES", "2400   0  0   0       10:00 10:12 C"), "NO MINUTES", "2400", "0", "0",
       "", "C"},
      {"a speed of two words", CallRow("TWO WORDS", "28.8 k  1  2   0  5    10:00 10:05 N"),
       "TWO WORDS", "28.8 k", "1", "2", "5", "N"},
      {"markup in a name is a name",
       CallRow("<script>&\"x'", "300    0  0   0  1    10:00 10:01 N"), "<script>&\"x'", "300", "0",
       "0", "1", "N"},
  };
  for (const Case& c : cases) {
    const Reading reading = Read(with_rows(c.row));
    // Exactly one call must come out: a wrapped row must not be read as two, nor be lost. The
    // check also guards the access to the first element.
    ASSERT_EQ(reading.calls.size(), 1u) << c.what;
    const ShownCall& call = reading.calls[0];
    EXPECT_EQ(call.name, c.name) << c.what;
    EXPECT_EQ(call.location, "SOMEWHERE, ST") << c.what;
    EXPECT_EQ(call.speed, c.speed) << c.what;
    EXPECT_EQ(call.uploads, c.uploads) << c.what;
    EXPECT_EQ(call.downloads, c.downloads) << c.what;
    EXPECT_EQ(call.minutes, c.minutes) << c.what;
    EXPECT_EQ(call.on, "10:00") << c.what;
    EXPECT_EQ(call.ended, c.ended) << c.what;
    ASSERT_TRUE(reading.totals) << c.what;
    // Still the sample's 149, although the only call left lasted at most 12 minutes: the totals
    // are read from the bulletin's own text, not added up from the calls.
    EXPECT_EQ(reading.totals->minutes, "149") << c.what;
  }
  // Uses the markup case from the table, so its index must follow if cases are moved. The double
  // quote is escaped and the apostrophe is left as it is.
  const std::string page = Page(with_rows(cases[3].row), {.title = "t", .date = ""});
  EXPECT_NE(page.find("<th scope=\"row\">&lt;script&gt;&amp;&quot;x'</th>"), std::string::npos)
      << "shown as text, never markup";
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(HtmlPageTest, TheBoardsNameIsReadFromEveryTitleBar) {
  // Names of every length the title bar takes: from 62 bytes on it is
  // wider than the screen, and the name runs on into the next row.
  for (const std::string& name :
       {std::string("X"), std::string("Night Owl BBS"), std::string(60, 'N'),
        std::string(62, 'L') + "!", std::string(78, 'W'), std::string("Caf\x82 \xFE Bar")}) {
    // The name comes back as the raw bytes of the display file, so 82h is compared as 82h and not
    // as UTF-8. The last name holds FEh itself, which must not cut it short. The text after the
    // bar must not be taken into a name that wraps, nor be read as a call.
    const Reading reading = Read("@NOPAUSE@@CLS@\r\n" + board::TitleBar(name) + "text\r\n");
    ASSERT_TRUE(reading.board) << name;
    EXPECT_EQ(*reading.board, name);
    EXPECT_TRUE(reading.calls.empty());
  }
  // A row with FEh on both sides is not enough to name a board.
  EXPECT_FALSE(Read("@1F@\xFEnot a bar\xFE\r\n").board) << "no rule before the name";
}

}  // namespace
}  // namespace vh::view
