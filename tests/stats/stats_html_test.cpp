// The statistics' web page as text: its title, what it says of the
// window, and the board's and callers' bytes always shown as text.
#include "stats/stats_html.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text_search.h"

namespace vh::stats {
namespace {

using std::string_literals::operator""s;
using testing::Between;
using testing::CountOf;

const StatsWindow kWeek = StatsWindow::Ending({2027, 1, 2}, 7);

board::CallRecord Call(const std::string& name, int day, const std::string& on) {
  board::CallRecord call;
  call.name = name + " ";
  call.location = " TOWN, ST";
  call.speed = "2400";
  call.day = day;
  call.on_time = on;
  call.off_time = "23:59";
  call.minutes = "12";
  call.how_ended = "C";
  call.uploads = 3;
  return call;
}

// The page with these calls, the last day's rows among them.
std::string Page(const std::string& bbs_name,
                 const StatsWindow& window,
                 const std::vector<board::CallRecord>& calls) {
  CallTally tally(window.days.size());
  std::string today;
  for (const board::CallRecord& call : calls) {
    tally.Add(call);
    if (static_cast<std::size_t>(call.day) + 1 == window.days.size()) {
      today += TodayRow(call);
    }
  }
  const StatsPageFacts facts{.bbs_name = bbs_name, .window = window, .tally = tally};
  return StatsPageTop(facts) + today + StatsPageEnd(facts);
}

TEST(StatsHtmlTest, TheTitleNamesTheBoardAndTheWindow) {
  EXPECT_EQ(Between(Page(" Night Owl BBS ", kWeek, {}), "<title>", "</title>"),
            "Night Owl BBS — calls of 12/27/26 to 01/02/27");
  const std::string day = Page("Night Owl BBS", StatsWindow::Ending({2027, 1, 2}, 1), {});
  EXPECT_EQ(Between(day, "<h1>", "</h1>"), "Night Owl BBS — calls of 01/02/27");
}

TEST(StatsHtmlTest, HostileBytesAreShownAsText) {
  // A caller's name and the board's name with markup, quotes, an
  // ampersand and control bytes: code page 437 draws those as glyphs.
  const std::string hostile = "<script>alert(\"x&y\")</script>'\x01\x1B\x7F\x00\xE1"s;
  const std::string page = Page("<b>BBS</b> & \"Co\"\x07", kWeek, {Call(hostile, 6, "10:00")});
  EXPECT_EQ(CountOf(page, "<script"), 0u);
  EXPECT_EQ(CountOf(page, "<b>"), 0u);
  EXPECT_EQ(Between(page, "<title>", "</title>"),
            "&lt;b&gt;BBS&lt;/b&gt; &amp; &quot;Co&quot;• — calls of 12/27/26 to 01/02/27");
  const std::string shown = "&lt;script&gt;alert(&quot;x&amp;y&quot;)&lt;/script&gt;'☺←⌂ ß";
  EXPECT_EQ(CountOf(page, shown), 2u) << "today's row and the top list";
  for (const char c : page) {
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << "a control byte";
  }
}

TEST(StatsHtmlTest, TodaysRowHasTheBulletinsColumnsAndHowTheCallEnded) {
  EXPECT_EQ(TodayRow(Call("ANN", 6, "10:00")),
            "<tr><th scope=\"row\" class=\"name\">ANN</th><td class=\"name\">TOWN, ST</td>"
            "<td>2400</td><td>3</td><td>0</td><td>0</td><td>12</td><td>10:00</td><td>23:59</td>"
            "<td>dropped carrier</td></tr>\n");
}

TEST(StatsHtmlTest, AWindowWithoutCallsHasZeroBarsAndSaysSo) {
  // One call, on the first day, at no hour: one bar of the days, none of
  // the hours, and no calls today.
  const std::string page = Page("Night Owl BBS", kWeek, {Call("OLD", 0, "25:00")});
  EXPECT_EQ(CountOf(page, "<rect"), 7u + 24u);
  EXPECT_EQ(CountOf(page, "class=\"peak\""), 1u);
  EXPECT_EQ(CountOf(page, "width=\"0.00%\""), 6u + 24u);
  EXPECT_NE(
      page.find("<p>No calls in the last 7 days, 12/27/26 to 01/02/27; 1 without an hour.</p>"),
      std::string::npos);
  EXPECT_NE(page.find("<p>No calls today, 01/02/27.</p>"), std::string::npos);
  const std::string empty = Page("Night Owl BBS", kWeek, {});
  EXPECT_EQ(CountOf(empty, "width=\"0.00%\""), 7u + 24u);
  EXPECT_NE(empty.find("<p>No calls today, 01/02/27.</p>"), std::string::npos);
  EXPECT_NE(empty.find("<p>No calls in the last 7 days, 12/27/26 to 01/02/27.</p>"),
            std::string::npos);
  EXPECT_NE(empty.find("Sat 01/02/27: 0 calls"), std::string::npos) << "the chart's description";
  EXPECT_TRUE(empty.ends_with("</html>\n"));
  EXPECT_EQ(CountOf(empty, "<table"), 1u) << "the days' table alone, its numbers all 0";
}

TEST(StatsHtmlTest, BarsScaleToTheBusiestAndItIsMarked) {
  const std::string page =
      Page("B", kWeek, {Call("A", 6, "10:00"), Call("B", 6, "10:30"), Call("C", 5, "11:00")});
  // The busiest day takes the bars' width (24% to 84%); a day of half as
  // many calls half of it.
  EXPECT_NE(page.find("<rect class=\"peak\" x=\"24%\" y=\"148\" width=\"60.00%\""),
            std::string::npos);
  EXPECT_NE(page.find("<rect class=\"bar\" x=\"24%\" y=\"124\" width=\"30.00%\""),
            std::string::npos);
  EXPECT_NE(page.find("<p>Busiest hour: 10:00 to 10:59, 2 of 3 calls.</p>"), std::string::npos);
}

}  // namespace
}  // namespace vh::stats
