// The board's two web pages as a browser shows them: vespholo-stats --html
// and vespholo-view --html of the bulletin, made by the built programs on a
// generated board of three node logs (its clock stopped by fixed_clock), loaded in
// headless Chromium as a phone of 390 px and desktops of 1000 to 1920 px. The
// rendered page is no wider than the window, its numbers are the JSON's,
// a caller's name full of markup is text; both pages pass the Nu Html
// Checker and load nothing from outside.
//
// VESPHOLO_SCREENSHOTS=DIR writes the pictures of docs/web.md and
// docs/statistics.md there as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "board/display_text.h"
#include "e2e/binary_runner.h"
#include "platform/display/cp437.h"
#include "platform/text/utf8.h"
#include "support/flat_json.h"
#include "support/headless_browser.h"
#include "support/json_tally.h"
#include "support/required_program.h"
#include "support/sample_log.h"

namespace vh::testing {
namespace {

const std::map<std::string, std::string> kOnTheDay = ClockAt("2027-01-03 20:00:00");

// A caller whose name and place hold markup, quotes, an ampersand and
// control bytes, calling today.
const std::string kHostileName = "<script>alert(\"&\")</script> 'x'\x01\x1B\x7F";
const std::string kHostilePlace = "<b>TOWN</b> & \"CO\"";
const std::string kBoardName = "Vesper Hollow & Co.";

// Text as the pages show code page 437: each byte its glyph, in UTF-8.
std::string Glyphs(std::string_view cp437) {
  std::string text;
  for (const char c : cp437) {
    text += Utf8(display::Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  }
  return text;
}

// A JSON text (UTF-8, control bytes as they stand) as the pages show it.
std::string Shown(const std::string& json_text) {
  return Glyphs(display::Cp437FromUtf8(json_text).value_or("?"));
}

// A JSON text as a bulletin row shows it: cut to its column, "@" and
// control bytes as blanks, without the blanks around it.
std::string InBulletin(const std::string& json_text, std::size_t width) {
  const std::string cp437 = display::Cp437FromUtf8(json_text).value_or("?");
  return Glyphs(str::Trim(board::CleanCallerText(cp437.substr(0, width))));
}

std::string Ended(const JsonObject& call) {
  return Text(call, "ended") == "carrier" ? "dropped carrier" : "signed off";
}

// What the page's script gave: lines of fields apart by tabs, the first the
// line's kind.
using Lines = std::multimap<std::string, std::vector<std::string>>;

Lines Parsed(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
      fields.push_back(line.substr(from, tab - from));
    }
    fields.push_back(line.substr(from));
    const std::string kind = fields.front();
    fields.erase(fields.begin());
    lines.emplace(kind, fields);
  }
  return lines;
}

std::vector<std::vector<std::string>> All(const Lines& lines, const std::string& kind) {
  std::vector<std::vector<std::string>> all;
  const auto [from, to] = lines.equal_range(kind);
  for (auto it = from; it != to; ++it) {
    all.push_back(it->second);
  }
  return all;
}

// What the pages' script reads: the width the document takes and the
// window's, then the kind of each line it gives and what it takes.
constexpr const char* kMeasure = R"js(
  const lines = [];
  const put = (...fields) => lines.push(fields.join('\t'));
  const cells = tr => [...tr.cells].map(c => c.textContent.trim());
  const root = document.documentElement;
  put('width', root.scrollWidth, innerWidth);
  put('title', document.title, document.querySelector('h1').textContent);
  put('links', ...[...document.querySelectorAll('a')].map(a => a.getAttribute('href')));
  put('scripts', document.querySelectorAll('script').length);
  put('background', getComputedStyle(document.body).backgroundColor,
      getComputedStyle(root).backgroundColor);
)js";

constexpr const char* kStatsTables = R"js(
  const table = (kind, section) =>
    document.querySelectorAll(`section[aria-labelledby=${section}] tbody tr`)
        .forEach(tr => put(kind, ...cells(tr)));
  table('day', 'days');
  table('top', 'top');
  table('today', 'today');
  const bars = (kind, section) => {
    const labels = document.querySelectorAll(`section[aria-labelledby=${section}] svg text:not(.count)`);
    const counts = document.querySelectorAll(`section[aria-labelledby=${section}] svg text.count`);
    labels.forEach((label, k) => put(kind, label.textContent, counts[k].textContent));
  };
  bars('daybar', 'days');
  bars('hourbar', 'hours');
  put('total', ...cells(document.querySelector('section[aria-labelledby=days] tfoot tr')));
)js";

constexpr const char* kBulletinPicture = R"js(
  const pre = document.querySelector('pre.bbs');
  const main = document.querySelector('main');
  put('picture', Math.ceil(pre.getBoundingClientRect().right), main.scrollWidth, main.clientWidth,
      getComputedStyle(pre).fontSize, pre.getAttribute('aria-hidden'));
  document.querySelectorAll('.sr tbody tr').forEach(tr => put('call', ...cells(tr)));
  put('caption', document.querySelector('.sr caption').textContent);
)js";

std::string Script(std::initializer_list<const char*> parts) {
  std::string script = "(() => {";
  for (const char* part : parts) {
    script += part;
  }
  return script + "return lines.join('\\n'); })()";
}

class WebPagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    const TempDir& dir = *dir_;
    const std::string makelog = ProgramCommand(VESPHOLO_MAKELOG);
    ASSERT_EQ(std::system((makelog + " --nodes 3 " + dir.path() +
                           " --size 150K --days 12 --seed 5 --today 01/03/27")
                              .c_str()),
              0);
    dir.Write("ACTIVITY.001",
              ReadFile(dir / "ACTIVITY.001") +
                  CallRecordText("23:58", kHostileName, kHostilePlace, "9600", "01/03/27",
                                 "23:59 1 message left in GENERAL\r\n", "23:59", "1"));
    dir.Write("noshow.lst", "SYSOP\r\n");
    dir.Write("vespholo.cfg", PaddedConfig(dir / "HELLO1.BBS", dir / "ACTIVITY.00?", kBoardName));
    const BinaryResult bulletin = RunVespholo({"vespholo.cfg"}, dir.path(), kOnTheDay);
    ASSERT_EQ(bulletin.status, 0) << bulletin.err;
    const BinaryResult page = RunBinary(VESPHOLO_VIEW_BINARY_PATH,
                                        {"--html", "--caption", "today's callers", "--stats-page",
                                         "stats.html", "-o", "callers.html", "HELLO1.BBS"},
                                        dir.path(), kOnTheDay);
    ASSERT_EQ(page.status, 0) << page.err;
    const BinaryResult stats = RunBinary(VESPHOLO_STATS_BINARY_PATH,
                                         {"--json", "calls.json", "--html", "stats.html",
                                          "--callers-page", "callers.html", "vespholo.cfg"},
                                         dir.path(), kOnTheDay);
    ASSERT_EQ(stats.status, 0) << stats.err;
    calls_ = new std::vector<JsonObject>();
    std::istringstream in(ReadFile(dir / "calls.json"));
    for (std::string line; std::getline(in, line);) {
      calls_->push_back(FlatJson(line).Object());
    }
  }

  static void TearDownTestSuite() {
    delete dir_;
    delete calls_;
    dir_ = nullptr;
    calls_ = nullptr;
  }

  // Today's calls in the JSON, in their order.
  static std::vector<JsonObject> Today() {
    std::vector<JsonObject> today;
    for (const JsonObject& call : *calls_) {
      if (Text(call, "date") == "2027-01-03") {
        today.push_back(call);
      }
    }
    return today;
  }

  // Loads a page of the board in the window and runs the script on it.
  static Lines Read(HeadlessBrowser& browser,
                    const std::string& page,
                    const BrowserWindow& window,
                    const std::string& script) {
    browser.Open("file://" + (*dir_ / page), window);
    const char* pictures = std::getenv("VESPHOLO_SCREENSHOTS");
    if (pictures != nullptr && *pictures != '\0') {
      browser.Screenshot(std::string(pictures) + "/" + page.substr(0, page.find('.')) + "-" +
                         std::to_string(window.width) + (window.dark ? "-dark" : "") + ".png");
    }
    return Parsed(browser.Evaluate(script));
  }

  static inline TempDir* dir_ = nullptr;
  static inline std::vector<JsonObject>* calls_ = nullptr;
};

// The windows the pages are read in.
const BrowserWindow kWindows[] = {
    {.width = 390, .height = 844, .phone = true, .dark = false},
    {.width = 390, .height = 844, .phone = true, .dark = true},
    {.width = 1000, .height = 800, .phone = false, .dark = false},
    {.width = 1280, .height = 800, .phone = false, .dark = false},
    {.width = 1920, .height = 1080, .phone = false, .dark = true},
};

std::string Describe(const BrowserWindow& window) {
  return std::to_string(window.width) + " px" + (window.phone ? ", a phone" : "") +
         (window.dark ? ", dark" : "");
}

// Each page fits the window: the document no wider than it.
void ExpectFits(const Lines& lines, const BrowserWindow& window) {
  const std::vector<std::string> width = lines.find("width")->second;
  EXPECT_EQ(width[1], std::to_string(window.width)) << "the window";
  EXPECT_LE(std::stoi(width[0]), window.width) << "the document scrolls sideways";
  EXPECT_EQ(lines.find("scripts")->second[0], "0");
}

TEST_F(WebPagesTest, TheStatisticsPageShowsTheJsonsNumbersAtEveryWidth) {
  const std::string chromium = RequireProgram("chromium", "chromium", "CHROMIUM");
  if (chromium.empty()) {
    return;
  }
  // The numbers of the JSON, as the page should show them.
  JsonTally tally = TallyOf(*calls_);
  std::map<std::string, std::vector<long long>>& days = tally.days;
  std::map<std::string, long long>& hours = tally.hours;
  ASSERT_EQ(days.size(), 7u);
  std::vector<std::vector<std::string>> top;
  for (const auto& [name, caller] : tally.Top(10)) {
    top.push_back({std::to_string(top.size() + 1), Shown(name), std::to_string(caller.calls),
                   std::to_string(caller.minutes), std::to_string(caller.uploads),
                   std::to_string(caller.downloads), Mdy(caller.last)});
  }
  std::vector<std::vector<std::string>> today;
  for (const JsonObject& call : Today()) {
    today.push_back(
        {Shown(Text(call, "name")), Shown(Text(call, "location")), Text(call, "speed"),
         std::to_string(Number(call, "uploads")), std::to_string(Number(call, "downloads")),
         std::to_string(Number(call, "messages")), std::to_string(Number(call, "minutes")),
         Text(call, "on"), Text(call, "off"), Ended(call)});
  }
  ASSERT_GT(today.size(), 100u);

  HeadlessBrowser browser(chromium, dir_->path() + "/profile");
  std::set<std::string> backgrounds;
  for (const BrowserWindow& window : kWindows) {
    SCOPED_TRACE(Describe(window));
    const Lines lines = Read(browser, "stats.html", window, Script({kMeasure, kStatsTables}));
    ExpectFits(lines, window);
    EXPECT_EQ(lines.find("title")->second,
              (std::vector<std::string>{Shown(kBoardName) + " — calls of 12/28/26 to 01/03/27",
                                        Shown(kBoardName) + " — calls of 12/28/26 to 01/03/27"}));
    EXPECT_EQ(lines.find("links")->second, std::vector<std::string>{"callers.html"});
    backgrounds.insert(lines.find("background")->second[1]);

    std::size_t day_rows = 0;
    for (const std::vector<std::string>& row : All(lines, "day")) {
      ASSERT_EQ(row.size(), 8u);
      const std::vector<long long>& expected = days[row[0]];
      for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(row[2 + k], std::to_string(expected.at(k))) << row[0];
      }
      ++day_rows;
    }
    EXPECT_EQ(day_rows, 7u);
    for (const std::vector<std::string>& bar : All(lines, "daybar")) {
      const auto day = std::find_if(days.begin(), days.end(), [&](const auto& d) {
        return bar[0].ends_with(d.first.substr(0, 5));
      });
      ASSERT_NE(day, days.end()) << bar[0];
      EXPECT_EQ(bar[1], std::to_string(day->second[0])) << bar[0];
    }
    EXPECT_EQ(All(lines, "daybar").size(), 7u);
    EXPECT_EQ(lines.find("total")->second[2], std::to_string(calls_->size()));
    const std::vector<std::vector<std::string>> hour_bars = All(lines, "hourbar");
    ASSERT_EQ(hour_bars.size(), 24u);
    for (const std::vector<std::string>& bar : hour_bars) {
      EXPECT_EQ(bar[1], std::to_string(hours.contains(bar[0]) ? hours[bar[0]] : 0)) << bar[0];
    }
    EXPECT_EQ(All(lines, "top"), top);
    EXPECT_EQ(All(lines, "today"), today);
  }
  EXPECT_EQ(backgrounds, (std::set<std::string>{"rgb(0, 0, 0)", "rgb(255, 255, 255)"}))
      << "black in the dark, bright white in the light";
}

TEST_F(WebPagesTest, TheBulletinsPageFitsAPhoneAndGivesItsCallsToScreenReaders) {
  const std::string chromium = RequireProgram("chromium", "chromium", "CHROMIUM");
  if (chromium.empty()) {
    return;
  }
  std::vector<std::vector<std::string>> expected;
  long long minutes = 0;
  long long new_users = 0;
  for (const JsonObject& call : Today()) {
    expected.push_back({InBulletin(Text(call, "name"), 17), InBulletin(Text(call, "location"), 16),
                        Text(call, "speed"), std::to_string(Number(call, "uploads")),
                        std::to_string(Number(call, "downloads")),
                        std::to_string(Number(call, "messages")),
                        std::to_string(Number(call, "minutes")), Text(call, "on"),
                        Text(call, "off"), Ended(call)});
    minutes += Number(call, "minutes");
    new_users += Number(call, "new_users");
  }
  HeadlessBrowser browser(chromium, dir_->path() + "/profile");
  for (const BrowserWindow& window : kWindows) {
    SCOPED_TRACE(Describe(window));
    const Lines lines = Read(browser, "callers.html", window, Script({kMeasure, kBulletinPicture}));
    ExpectFits(lines, window);
    EXPECT_EQ(lines.find("title")->second,
              (std::vector<std::string>{Shown(kBoardName) + " — today's callers",
                                        Shown(kBoardName) + " — today's callers"}));
    EXPECT_EQ(lines.find("links")->second, std::vector<std::string>{"stats.html"});
    const std::vector<std::string> picture = lines.find("picture")->second;
    EXPECT_LE(std::stoi(picture[0]), window.width) << "the picture's right edge is off screen";
    EXPECT_LE(std::stoi(picture[1]), std::stoi(picture[2])) << "the picture scrolls in its box";
    if (window.width >= 1000) {
      EXPECT_EQ(picture[3], "16px") << "the bulletin's own size";
    }
    EXPECT_EQ(picture[4], "true") << "the glyphs are hidden from screen readers";
    EXPECT_EQ(All(lines, "call"), expected);
    EXPECT_EQ(lines.find("caption")->second[0],
              "The calls of the bulletin: " + std::to_string(expected.size()) + " calls, " +
                  std::to_string(minutes) + " minutes, " + std::to_string(new_users) +
                  (new_users == 1 ? " new user" : " new users"));
  }
}

// The pages hold nothing that loads from outside: no address, no script, no
// picture, font or style sheet of another file.
TEST_F(WebPagesTest, BothPagesLoadNothingFromOutside) {
  const TempDir& dir = *dir_;
  for (const std::string page : {"stats.html", "callers.html"}) {
    const std::string html = ReadFile(dir / page);
    ASSERT_FALSE(html.empty()) << page;
    for (const char* outside : {"://", "src=", "<link", "url(", "@import", "<script", "<iframe",
                                "<object", "<embed", "<img"}) {
      EXPECT_EQ(html.find(outside), std::string::npos) << page << " holds " << outside;
    }
  }
}

// The WHATWG parsing algorithm, as Debian's python3-html5lib runs it in its
// strict mode, meets no parse error in either page: the syntax check that
// runs wherever Debian's archive can be reached, CI included.
TEST_F(WebPagesTest, BothPagesParseWithoutAnErrorOfHtmlSyntax) {
  const std::string python = "/usr/bin/python3";
  if (!Exists(python) || std::system((python + " -c 'import html5lib' 2>/dev/null").c_str()) != 0) {
    SkipOrFail("python3-html5lib is not installed (Debian package python3-html5lib)");
    return;
  }
  const TempDir& dir = *dir_;
  dir.Write("parse.py",
            "import sys, html5lib\n"
            "parser = html5lib.HTMLParser(strict=True)\n"
            "try:\n"
            "    parser.parse(open(sys.argv[1], 'rb').read().decode('utf-8'))\n"
            "except Exception as error:\n"
            "    sys.exit('%s: %s %s' % (sys.argv[1], error, parser.errors[:3]))\n");
  // A page the parser must refuse, so that its verdict means something.
  dir.Write("broken.html", "<!DOCTYPE html><html lang=\"en\"><title>x</title><p></div>");
  for (const std::string page : {"stats.html", "callers.html", "broken.html"}) {
    const BinaryResult parsed = RunBinary(python, {dir / "parse.py", page}, dir.path());
    if (page == "broken.html") {
      EXPECT_NE(parsed.status, 0) << "the parser passes anything";
    } else {
      EXPECT_EQ(parsed.status, 0) << parsed.out << parsed.err;
    }
  }
}

// The Nu Html Checker: the npm package vnu-jar, run with Debian's Java.
std::string VnuJar() {
  const char* named = std::getenv("VNU_JAR");
  if (named != nullptr && *named != '\0') {
    return named;
  }
  const char* dir = std::getenv("VESPHOLO_VNU_DIR");
  return std::string(dir != nullptr && *dir != '\0' ? dir : "/var/cache/vespholo-vnu") +
         "/node_modules/vnu-jar/build/dist/vnu.jar";
}

// Both pages are valid HTML with valid CSS, as the Nu Html Checker judges
// them, with neither an error nor a warning. The checker comes from npm's
// registry; where that cannot be reached (a machine whose network reaches
// Debian's archive alone) it is not installed and the test says it skipped.
TEST_F(WebPagesTest, BothPagesAreValidInTheNuHtmlChecker) {
  const std::string java = RequireProgram("java", "default-jre-headless");
  if (java.empty()) {
    return;
  }
  const std::string jar = VnuJar();
  if (!Exists(jar)) {
    GTEST_SKIP() << "the Nu Html Checker is not installed (" << jar
                 << "): scripts/install-deps.sh test installs npm's vnu-jar where npm's "
                    "registry can be reached";
  }
  const TempDir& dir = *dir_;
  // A page the checker must refuse, so that its verdict means something.
  dir.Write("broken.html", "<!DOCTYPE html><html lang=\"en\"><title>x</title><p></div>");
  for (const std::string page : {"stats.html", "callers.html", "broken.html"}) {
    const BinaryResult checked =
        RunBinary(java, {"-jar", jar, "--also-check-css", "--format", "gnu", page}, dir.path());
    if (page == "broken.html") {
      EXPECT_NE(checked.status, 0) << "the checker passes anything";
      continue;
    }
    EXPECT_EQ(checked.status, 0) << page << ":\n" << checked.out << checked.err;
    EXPECT_EQ(checked.out + checked.err, "") << page << ": warnings";
  }
}

}  // namespace
}  // namespace vh::testing
