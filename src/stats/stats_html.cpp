/*
 * Turns a window and its tally into HTML by joining strings: small helpers make escaped text,
 * dates, cells and charts, section builders combine them, and three public functions lay out the
 * page. StatsPageTop leaves today's section open, and its table too when today has calls;
 * StatsPageEnd closes whatever was left open. Both decide this from the last day's count, so they
 * need the same unchanged facts. Bytes of the log and the board's name pass through Html, while
 * charts, headings and cells insert the text they are given as it stands.
 */
#include "stats/stats_html.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/display/cp437.h"
#include "platform/text/byte_text.h"
#include "platform/text/html_text.h"
#include "platform/text/phrases.h"
#include "stats/call_fields.h"
#include "stats/stats_pages.h"

namespace vh::stats {
namespace {

// The bulletin's colours: its title bar (bright white on blue), its
// headings (black on cyan), its frame (bright cyan); light grey on black
// in the dark, black on bright white in the light. A chart's bars are
// blue in the light and bright cyan in the dark, the busiest red or yellow.
constexpr const char* kStyle =
    ":root{color-scheme:light dark;--bg:#ffffff;--fg:#000000;--dim:#555555;--line:#aaaaaa;"
    "--band:#0000aa;--band-fg:#ffffff;--head:#00aaaa;--head-fg:#000000;--bar:#0000aa;"
    "--peak:#aa0000;--link:#0000aa}\n"
    "@media (prefers-color-scheme:dark){:root{--bg:#000000;--fg:#aaaaaa;--dim:#aaaaaa;"
    "--line:#555555;--bar:#55ffff;--peak:#ffff55;--link:#55ffff}}\n"
    "html{background:var(--bg);color:var(--fg);"
    "font-family:system-ui,-apple-system,\"Segoe UI\",Roboto,\"DejaVu Sans\",sans-serif;"
    "line-height:1.4}\n"
    "body{margin:0 auto;max-width:75rem;padding:0 min(16px,3vw) 16px}\n"
    "header{background:var(--band);color:var(--band-fg);margin:0 calc(-1 * min(16px,3vw));"
    "padding:12px min(16px,3vw)}\n"
    "h1{margin:0;font-size:1.4rem;overflow-wrap:anywhere}\n"
    "header p{margin:4px 0 0}\n"
    "header a{color:var(--band-fg)}\n"
    "h2{font-size:1.15rem;margin:24px 0 8px;border-bottom:2px solid var(--head)}\n"
    "a{color:var(--link)}\n"
    ".wide{overflow-x:auto;max-width:100%}\n"
    "table{border-collapse:collapse;min-width:100%}\n"
    "caption{text-align:left;color:var(--dim);padding:0 0 4px;white-space:nowrap}\n"
    "th,td{padding:3px 8px;border-bottom:1px solid var(--line);text-align:right;"
    "white-space:nowrap;font-variant-numeric:tabular-nums}\n"
    "thead th{background:var(--head);color:var(--head-fg)}\n"
    "tfoot th,tfoot td{font-weight:bold;border-top:2px solid var(--head)}\n"
    ".name{text-align:left}\n"
    "svg{display:block;width:100%;max-width:48rem}\n"
    "svg text{fill:var(--fg);font-size:14px}\n"
    ".bar{fill:var(--bar)}\n"
    ".peak{fill:var(--peak)}\n"
    "footer{margin:24px 0 0;color:var(--dim);font-size:.9rem}\n";

// A chart's rows: their height, the bars' height, and where the longest
// bar ends (in hundredths of the chart's width), leaving room for its count.
constexpr int kRowHeight = 24;
constexpr int kBarHeight = 16;
// The share right of this mark holds the count of the longest bar; a larger value here leaves less
// room before the chart's edge.
constexpr int kBarsEnd = 84;

// Code page 437 bytes as HTML text: each byte the glyph a PC screen shows
// for it (so a control byte is a glyph, never a character HTML forbids),
// escaped.
std::string Html(std::string_view cp437) {
  std::string html;
  // The cast matters where char is signed: a byte from 0x80 up would otherwise be negative and
  // could not stand for its code page 437 position.
  for (const char byte : cp437) {
    AppendHtmlCharacter(html, display::Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
  }
  return html;
}

std::string Count(long long value) {
  return std::to_string(value);
}

// Keeps the last two digits, so 5 gives "05" and 123 gives "23". The uses here stay below 100:
// hours and hundredths.
std::string TwoDigits(std::size_t n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

std::string DateCell(const system::Date& date) {
  return "<time datetime=\"" + IsoDate(date) + "\">" + system::DateText(date) + "</time>";
}

// "Night Owl BBS — calls of 12/27/26 to 01/02/27", escaped.
std::string Title(const StatsPageFacts& facts) {
  const StatsWindow& window = facts.window;
  std::string dates = system::DateText(window.first());
  if (window.days.size() > 1) {
    dates += " to " + system::DateText(window.last());
  }
  // The dash is added outside Html, which would take each of its UTF-8 bytes for a code page 437
  // character and show several glyphs instead.
  return Html(str::Trim(facts.bbs_name)) + " \u2014 calls of " + dates;
}

// One bar of a chart.
struct Bar {
  std::string label;  // beside the bar
  std::string name;   // in the description
  long long value = 0;
  bool peak = false;
};

// A bar chart, a row a bar: the label, the bar scaled to the largest
// value, the count after it. `label_width` is the labels' share of the
// width, in hundredths. Its title and description name every bar's count.
std::string Chart(const std::string& id,
                  const std::string& title,
                  const std::vector<Bar>& bars,
                  int label_width) {
  // The labels and the bars share the part up to kBarsEnd: labels of 24 hundredths leave 60 for
  // the bars, labels of 8 leave 76. `label_width` must therefore stay below kBarsEnd.
  const int bars_width = kBarsEnd - label_width;
  // Stays 0 when no bar has a call; the length below tests for that before it divides.
  long long most = 0;
  for (const Bar& bar : bars) {
    most = std::max(most, bar.value);
  }
  std::string desc;
  for (const Bar& bar : bars) {
    desc += (desc.empty() ? "" : "; ") + bar.name + ": " + Plural(bar.value, "call", "calls");
  }
  // Both ids are built from `id`, and aria-labelledby refers to them, so each chart on the page
  // needs an `id` of its own.
  std::string svg = "<svg role=\"img\" aria-labelledby=\"" + id + "-title " + id +
                    "-desc\" height=\"" + std::to_string(kRowHeight * bars.size()) +
                    "\">\n<title id=\"" + id + "-title\">" + title + "</title>\n<desc id=\"" + id +
                    "-desc\">" + desc + ".</desc>\n";
  const std::string bars_at = std::to_string(label_width) + "%";
  for (std::size_t k = 0; k < bars.size(); ++k) {
    const Bar& bar = bars[k];
    const int y = static_cast<int>(k) * kRowHeight;
    // The text's baseline lies 17 below the top of its row: the second row starts at 24 and has
    // its text at 41.
    const std::string text_y = std::to_string(y + kRowHeight - 7);
    // Hundredths of the width, to two places: a bar above 0 shows.
    const long long length =
        most == 0 ? 0
                  : std::max<long long>(bar.value > 0 ? 1 : 0, bar.value * bars_width * 100 / most);
    // For 3 calls where the most is 7 and the bars have 60 hundredths, the length is 3 * 60 * 100
    // / 7 = 2571, written as "25.71%". One call where the most is 10000 would round down to 0 and
    // is raised to 1, written as "0.01%".
    const auto hundredths = static_cast<std::size_t>(length % 100);
    const std::string width = Count(length / 100) + "." + TwoDigits(hundredths) + "%";
    // The label width is a whole number of hundredths, so the bar's end has the same two decimals
    // as its width: 24 + 25.71 gives "49.71%", and the count stands just after it.
    const std::string end = Count(label_width + length / 100) + "." + TwoDigits(hundredths) + "%";
    // Half the difference between row and bar height goes above the bar, which centres it with 4
    // on either side.
    svg += "<text x=\"0\" y=\"" + text_y + "\">" + bar.label + "</text><rect class=\"" +
           (bar.peak ? "peak" : "bar") + "\" x=\"" + bars_at + "\" y=\"" +
           std::to_string(y + (kRowHeight - kBarHeight) / 2) + "\" width=\"" + width +
           "\" height=\"" + std::to_string(kBarHeight) + "\"/><text class=\"count\" x=\"" + end +
           "\" dx=\"6\" y=\"" + text_y + "\">" + Count(bar.value) + "</text>\n";
  }
  return svg + "</svg>\n";
}

// A table in a box of its own, which scrolls sideways where the window is
// narrower than the table; a keyboard reaches it too.
std::string TableStart(const std::string& label, const std::string& caption) {
  return "<div class=\"wide\" role=\"region\" aria-label=\"" + label +
         "\" tabindex=\"0\">\n<table>\n<caption>" + caption + "</caption>\n";
}

// The headings of a table whose first `texts` columns hold text (set to
// the left), the rest numbers.
std::string Headings(const std::vector<const char*>& names, std::size_t texts = 1) {
  std::string row = "<thead><tr>";
  for (std::size_t k = 0; k < names.size(); ++k) {
    row += std::string(k < texts ? "<th scope=\"col\" class=\"name\">" : "<th scope=\"col\">") +
           names[k] + "</th>";
  }
  return row + "</tr></thead>\n";
}

// Cells are inserted unescaped, since some hold markup such as DateCell's time element; text from
// the log has to go through Html first.
std::string Cells(const std::vector<std::string>& cells) {
  std::string row;
  for (const std::string& cell : cells) {
    row += "<td>" + cell + "</td>";
  }
  return row;
}

// The order must match the headings in Days from "Calls" on. The rows and the totals row both use
// it, so they cannot drift apart.
std::string DayCounts(const DayTally& day) {
  return Cells({Count(day.calls), Count(day.minutes), Count(day.new_users), Count(day.uploads),
                Count(day.downloads), Count(day.messages)});
}

std::string Days(const StatsPageFacts& facts) {
  const StatsWindow& window = facts.window;
  const std::vector<DayTally>& days = facts.tally.days();
  // Only a greater count moves the mark, so the earliest of equally busy days is the peak. The
  // same index is used for the window's dates and the tally's days, so both must cover the same
  // days in the same order.
  std::size_t busiest = 0;
  for (std::size_t d = 1; d < days.size(); ++d) {
    if (days[d].calls > days[busiest].calls) {
      busiest = d;
    }
  }
  std::vector<Bar> bars;
  for (std::size_t d = 0; d < days.size(); ++d) {
    const std::string day = WeekdayName(window.days[d]) + " " + system::DateText(window.days[d]);
    // Cutting three characters drops the slash and the two-digit year, which keeps the label
    // narrow; the full date stays in the description. The peak also needs a count above 0, or the
    // first day of an empty window would be marked.
    bars.push_back({.label = day.substr(0, day.size() - 3),  // "Sat 12/26"
                    .name = day,
                    .value = days[d].calls,
                    .peak = d == busiest && days[d].calls > 0});
  }
  std::string html = "<section aria-labelledby=\"days\">\n<h2 id=\"days\">Calls per day</h2>\n" +
                     Chart("days-chart", "Calls per day, " + WindowText(window), bars, 24);
  html +=
      TableStart("Calls per day", "Each day's numbers") +
      Headings({"Date", "Day", "Calls", "Minutes", "New users", "Uploads", "Downloads", "Messages"},
               2) +
      "<tbody>\n";
  for (std::size_t d = 0; d < days.size(); ++d) {
    html += "<tr><th scope=\"row\" class=\"name\">" + DateCell(window.days[d]) +
            "</th><td class=\"name\">" + WeekdayName(window.days[d]) + "</td>" +
            DayCounts(days[d]) + "</tr>\n";
  }
  // The day count goes in the second text column, so that the totals line up under the headings of
  // their numbers.
  html += "</tbody>\n<tfoot><tr><th scope=\"row\" class=\"name\">Total</th><td class=\"name\">" +
          Plural(static_cast<long long>(days.size()), "day", "days") + "</td>" +
          DayCounts(facts.tally.Total()) + "</tr></tfoot>\n</table>\n</div>\n</section>\n";
  return html;
}

std::string Hours(const StatsPageFacts& facts) {
  const CallTally& tally = facts.tally;
  // An empty tally gives hour 0 here, which is why the peak below also asks for a count above 0.
  const std::size_t busiest = tally.BusiestHour();
  std::vector<Bar> bars;
  for (std::size_t h = 0; h < tally.hours().size(); ++h) {
    bars.push_back({.label = TwoDigits(h),
                    .name = TwoDigits(h) + ":00 to " + TwoDigits(h) + ":59",
                    .value = tally.hours()[h],
                    .peak = h == busiest && tally.hours()[h] > 0});
  }
  std::string said = HoursText(facts.window, tally);
  // These calls are in no bar, so the bars can add up to less than the calls per day; the sentence
  // under the chart accounts for the difference.
  if (tally.hourless() > 0) {
    said += "; " + HourlessText(tally);
  }
  return "<section aria-labelledby=\"hours\">\n<h2 id=\"hours\">Calls by the hour of "
         "log-on</h2>\n" +
         Chart("hours-chart", "Calls by the hour of log-on, 00 to 23, " + WindowText(facts.window),
               bars, 8) +
         "<p>" + said + ".</p>\n</section>\n";
}

std::string Top(const StatsPageFacts& facts) {
  const std::vector<TopCaller> top = facts.tally.Top(facts.top_count);
  std::string html = "<section aria-labelledby=\"top\">\n<h2 id=\"top\">Top callers</h2>\n";
  // Without callers no table is started, so this return has only the section to close.
  if (top.empty()) {
    return html + "<p>No calls in " + WindowText(facts.window) + ".</p>\n</section>\n";
  }
  html += "<p>The callers with the most calls in " + WindowText(facts.window) +
          "; of those with as many, the one with more minutes first.</p>\n" +
          TableStart("Top callers", "Top callers") +
          Headings({"#", "Name", "Calls", "Minutes", "Uploads", "Downloads", "Last call"}, 2) +
          "<tbody>\n";
  // The number is the place in the list: callers with equal calls still get different numbers, in
  // the order CallTally::Top gives them.
  for (std::size_t rank = 0; rank < top.size(); ++rank) {
    const CallerTally& caller = top[rank].tally;
    // `last_day` is an index into the window's days. Its starting value of -1 would become a huge
    // index in the cast, so a listed caller must have had a day recorded.
    html += "<tr><td class=\"name\">" + Count(static_cast<long long>(rank + 1)) +
            "</td><th scope=\"row\" class=\"name\">" + Html(top[rank].name) + "</th>" +
            Cells({Count(caller.calls), Count(caller.minutes), Count(caller.uploads),
                   Count(caller.downloads),
                   DateCell(facts.window.days[static_cast<std::size_t>(caller.last_day)])}) +
            "</tr>\n";
  }
  return html + "</tbody>\n</table>\n</div>\n</section>\n";
}

// The window ends today, so the last day's tally is today's. There must be at least one day, since
// back() on an empty vector is undefined.
long long TodaysCalls(const StatsPageFacts& facts) {
  return facts.tally.days().back().calls;
}

}  // namespace

std::string StatsPageTop(const StatsPageFacts& facts) {
  // Already escaped by Title, so it can go unchanged into both the title element and the heading.
  const std::string title = Title(facts);
  std::string html =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n"
      "<title>" +
      title + "</title>\n<style>\n" + kStyle + "</style>\n</head>\n<body>\n<header>\n<h1>" + title +
      "</h1>\n";
  std::string about;
  // A time of 0 leaves the sentence out. With no link either, the header gets no paragraph at all.
  if (facts.made != 0) {
    about += "Made " + HtmlMadeTime(facts.made) + ".";
  }
  if (!facts.callers_page.empty()) {
    // The link takes HtmlUtf8 because Html would read its bytes as code page 437.
    about += std::string(about.empty() ? "" : " ") + "<a href=\"" + HtmlUtf8(facts.callers_page) +
             "\">Today's callers</a> as the bulletin shows them.";
  }
  if (!about.empty()) {
    html += "<p>" + about + "</p>\n";
  }
  html += "</header>\n<main>\n" + Days(facts) + Hours(facts) + Top(facts);
  const system::Date& today = facts.window.last();
  html += "<section aria-labelledby=\"today\">\n<h2 id=\"today\">Today's callers</h2>\n";
  const long long calls = TodaysCalls(facts);
  // Returns with the section still open and no table started; StatsPageEnd makes the same test and
  // then closes only the section.
  if (calls == 0) {
    return html + "<p>No calls today, " + system::DateText(today) + ".</p>\n";
  }
  std::string caption = "Today, " + system::DateText(today) + ": " + Plural(calls, "call", "calls");
  // Exactly 1000 calls get the plain caption, 1001 get the addition. This only words the caption:
  // whoever writes the rows has to stop at kMaxTodayRows.
  if (static_cast<std::size_t>(calls) > kMaxTodayRows) {
    caption += "; the last " + Count(static_cast<long long>(kMaxTodayRows)) + " of them";
  }
  return html + TableStart("Today's callers", caption) +
         Headings({"Name", "Location", "Speed", "Uploads", "Downloads", "Messages", "Minutes", "On",
                   "Off", "Ended"},
                  2) +
         "<tbody>\n";
}

// The cells must follow the order of the headings at the end of StatsPageTop. Minutes, speed and
// times are text from the record and so are escaped, while the counts are numbers. Any ending
// other than "C" reads as signed off.
std::string TodayRow(const board::CallRecord& call) {
  return "<tr><th scope=\"row\" class=\"name\">" + Html(TrimmedField(call.name)) +
         "</th><td class=\"name\">" + Html(TrimmedField(call.location)) + "</td>" +
         Cells({Html(TrimmedField(call.speed)), Count(static_cast<long long>(call.uploads)),
                Count(static_cast<long long>(call.downloads)),
                Count(static_cast<long long>(call.messages)), Html(TrimmedField(call.minutes)),
                Html(call.on_time), Html(call.off_time),
                call.how_ended == "C" ? "dropped carrier" : "signed off"}) +
         "</tr>\n";
}

std::string StatsPageEnd(const StatsPageFacts& facts) {
  // Mirrors the branch in StatsPageTop: a table was opened only if today has calls, even when no
  // TodayRow was written after it.
  std::string html = TodaysCalls(facts) > 0 ? "</tbody>\n</table>\n</div>\n" : "";
  html += "</section>\n</main>\n<footer>\n<p>" +
          Plural(static_cast<long long>(facts.tally.callers()), "caller", "callers") + " made " +
          Plural(facts.tally.Total().calls, "call", "calls") + " in " + WindowText(facts.window) +
          ".</p>\n</footer>\n</body>\n</html>\n";
  return html;
}

}  // namespace vh::stats
