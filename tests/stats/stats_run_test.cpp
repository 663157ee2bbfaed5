// A statistics run on a board in a temporary directory, by a clock set to
// the board's day: what it reads, what it writes, and what it refuses.
#include "stats/stats_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/writing/byte_sink.h"
#include "stats/stats_html.h"
#include "support/sample_log.h"
#include "support/temp_dir.h"

namespace vh::stats {
namespace {

using testing::CallRecordText;
using testing::Exists;
using testing::ReadFile;

// The default window of seven days ending here runs from 12/27/26 to 01/02/27, so the tests cross
// a month end and a year end without asking for it.
const system::FixedClock kNewYear({2027, 1, 2});
// Opens the records that the malformed cases write by hand, since Call() only makes well-formed
// ones.
const std::string kSep(40, '-');

// A call record in which the caller logs off in the minute of log-on, since `on` is passed twice.
// The minutes are text and not a number, so that a test can also pass a value no reader can parse,
// such as "x7".
std::string Call(const std::string& on,
                 const std::string& name,
                 const std::string& date,
                 const std::string& minutes = "10") {
  return CallRecordText(on, name, "TOWN, ST", "2400", date, "", on, minutes);
}

// A board with a hide list and a configuration, but no activity log: each test writes its own logs
// before it calls Run(). A test that needs several node logs calls Config() again with a pattern,
// which replaces the configuration written here.
class StatsRunTest : public ::testing::Test {
 protected:
  StatsRunTest() {
    // The environment keeps a pointer, so the clock must outlive it; the constant at namespace
    // scope does.
    env_.clock = &kNewYear;
    env_.working_dir = dir_.path();
    // The entry is in lower case while the logs say SYSOP, so the tests that expect the sysop
    // hidden also hold the match to ignoring case.
    dir_.Write("noshow.lst", "sysop\r\n");
    Config(dir_ / "ACTIVITY.001");
  }

  void Config(const std::string& log_path) {
    dir_.Write("vespholo.cfg", testing::PaddedConfig(dir_ / "HELLO1.BBS", log_path, "Gullmere"));
  }

  // Goes through the real argument parser, with the configuration path added as the last argument,
  // so the tests cover option names and defaults too. A parse error marks the test as failed but
  // does not stop it.
  system::RunOutcome Run(const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    all.push_back(dir_ / "vespholo.cfg");
    const StatsCommand command = ParseStatsCommand(all);
    EXPECT_EQ(command.kind, StatsCommand::Kind::kRun) << command.error;
    // A fresh sink for each run: a test that runs twice must not find the first run's output in
    // the second's.
    out_ = files::MemorySink();
    return RunStats(command.options, env_, out_);
  }

  // What the last run put on standard output, cut at the line feeds. Text after the last line feed
  // is left out, so a final line without its end shows up as a missing line.
  std::vector<std::string> JsonLines() const {
    std::vector<std::string> lines;
    std::size_t from = 0;
    // The condition finds the next line feed and the step moves just past it: for "a\nb\n" the
    // lines start at 0 and 2, and the search from 4 finds nothing.
    for (std::size_t lf; (lf = out_.bytes().find('\n', from)) != std::string::npos; from = lf + 1) {
      lines.push_back(out_.bytes().substr(from, lf - from));
    }
    return lines;
  }

  testing::TempDir dir_;
  StatsEnvironment env_;
  files::MemorySink out_;
};

// The JSON line of a call as made up by Call() above, by its fields.
std::string Json(const std::string& date,
                 const std::string& log,
                 const std::string& on,
                 const std::string& name,
                 const std::string& minutes = "10") {
  // "off" repeats `on`, as Call() logs it. The minutes go in without quotes, so passing "null"
  // gives a JSON null and "10" a number.
  return "{\"date\":\"" + date + "\",\"log\":\"" + log + "\",\"on\":\"" + on + "\",\"off\":\"" +
         on + "\",\"name\":\"" + name +
         "\",\"location\":\"TOWN, ST\",\"speed\":\"2400\",\"uploads\":0,\"downloads\":0,"
         "\"messages\":0,\"new_users\":0,\"minutes\":" +
         minutes + ",\"ended\":\"normal\"}";
}

// Covers the choice of days by full date, year included, and the order of days against the order
// of the log.
TEST_F(StatsRunTest, TheWindowAcrossTheYearEndInDayOrder) {
  // The board's clock was set back once: a call of 12/31 stands after one
  // of 01/01. The days before the window, and the same days a year before,
  // are left out; so is the hidden sysop.
  dir_.Write("ACTIVITY.001",
             Call("10:00", "OLD ONE", "12/26/26") + Call("11:00", "ANN", "12/27/26") +
                 Call("12:00", "SYSOP", "12/30/26") + Call("13:00", "BOB", "01/01/27") +
                 Call("14:00", "CAROL", "12/31/26") + Call("15:00", "DAN", "01/02/26") +
                 Call("16:00", "EVE", "01/02/27", "x7"));
  // "--json -" sends the call list to standard output, which is out_ here, so JsonLines() can read
  // it.
  const system::RunOutcome outcome = Run({"--json", "-"});
  ASSERT_EQ(outcome.status, 0) << outcome.message;
  EXPECT_EQ(outcome.warnings, std::vector<std::string>{});
  // CAROL's 12/31 comes before BOB's 01/01 although her record stands after his. DAN's 01/02/26
  // has today's month and day, but the wrong year. EVE stays in with null minutes and brings no
  // warning, since one unreadable field does not make the record malformed.
  EXPECT_EQ(JsonLines(), (std::vector<std::string>{
                             Json("2026-12-27", "ACTIVITY.001", "11:00", "ANN"),
                             Json("2026-12-31", "ACTIVITY.001", "14:00", "CAROL"),
                             Json("2027-01-01", "ACTIVITY.001", "13:00", "BOB"),
                             Json("2027-01-02", "ACTIVITY.001", "16:00", "EVE", "null"),
                         }));
}

// Covers the order of calls from several logs: by day, then by log-on time, then by log.
TEST_F(StatsRunTest, NodeLogsMergeByLogOnTimeWithinEachDay) {
  Config(dir_ / "ACTIVITY.0??");
  // Both logs have a call at 10:00 on 01/02/27, which makes a tie. In ACTIVITY.002 the 07:00 call
  // stands after the 10:00 one, so taking each log in its own order would not give the expected
  // result.
  dir_.Write("ACTIVITY.001", Call("09:00", "A1", "01/01/27") + Call("08:00", "A2", "01/02/27") +
                                 Call("10:00", "A3", "01/02/27"));
  dir_.Write("ACTIVITY.002", Call("08:30", "B1", "01/01/27") + Call("10:00", "B2", "01/02/27") +
                                 Call("07:00", "B3", "01/02/27"));
  const system::RunOutcome outcome =
      Run({"--json", "-", "--days", "2", "--html", dir_ / "stats.html"});
  ASSERT_EQ(outcome.status, 0) << outcome.message;
  // On 01/02/27 the order is 07:00 B3, 08:00 A2, then the two calls of 10:00: A3 goes before B2
  // because ACTIVITY.001 comes before ACTIVITY.002.
  EXPECT_EQ(JsonLines(), (std::vector<std::string>{
                             Json("2027-01-01", "ACTIVITY.002", "08:30", "B1"),
                             Json("2027-01-01", "ACTIVITY.001", "09:00", "A1"),
                             Json("2027-01-02", "ACTIVITY.002", "07:00", "B3"),
                             Json("2027-01-02", "ACTIVITY.001", "08:00", "A2"),
                             Json("2027-01-02", "ACTIVITY.001", "10:00", "A3"),
                             Json("2027-01-02", "ACTIVITY.002", "10:00", "B2"),
                         }));
  // Today's callers on the web page: the day's calls in the same order.
  const std::string page = ReadFile(dir_ / "stats.html");
  std::vector<std::string> today;
  // Starts at the table body after id="today", which skips the tables before it, and runs to the
  // end of the page. If the id is missing, both searches give npos and the list stays empty, which
  // fails the comparison below.
  for (std::size_t at = page.find("<tbody>", page.find("id=\"today\""));
       (at = page.find("<th scope=\"row\" class=\"name\">", at)) != std::string::npos;) {
    // `at` stands on the "<" of the header cell; the name runs from after that tag's ">" to the
    // next "<".
    at = page.find('>', at) + 1;
    today.push_back(page.substr(at, page.find('<', at) - at));
  }
  EXPECT_EQ(today, (std::vector<std::string>{"B3", "A2", "A3", "B2"}));
}

// One call over the limit is the smallest case that shows which end of the day gets cut.
TEST_F(StatsRunTest, TheWebPageListsTodaysLastCallsOnly) {
  Config(dir_ / "ACTIVITY.0??");
  // One call more than the page lists, shared out between two nodes.
  std::string node1;
  std::string node2;
  // Runs up to and including the limit, so 1001 calls for a limit of 1000. Even numbers go to node
  // 1 and odd ones to node 2, so the page must merge the logs before it cuts.
  for (std::size_t k = 0; k <= kMaxTodayRows; ++k) {
    char on[8];
    // The log-on is k minutes after midnight: k = 1000 gives 16:40. Times rise with k and stay
    // within one day, so the caller's number is also the place in the day's order.
    std::snprintf(on, sizeof on, "%02zu:%02zu", k / 60 % 24, k % 60);
    (k % 2 == 0 ? node1 : node2) += Call(on, "CALLER " + std::to_string(k), "01/02/27");
  }
  dir_.Write("ACTIVITY.001", node1);
  dir_.Write("ACTIVITY.002", node2);
  ASSERT_EQ(Run({"--days", "1", "--html", dir_ / "stats.html"}).status, 0);
  const std::string page = ReadFile(dir_ / "stats.html");
  const std::string rows = page.substr(page.find("<tbody>", page.find("id=\"today\"")));
  // The heading counts all calls of the day, not just the rows shown. The numbers are written out,
  // so a change of kMaxTodayRows needs a change here.
  EXPECT_NE(page.find("Today, 01/02/27: 1001 calls; the last 1000 of them"), std::string::npos);
  // The ">" and "<" around the name keep "CALLER 1" from matching "CALLER 10" or "CALLER 1000".
  EXPECT_EQ(rows.find(">CALLER 0<"), std::string::npos) << "the day's first call is left out";
  // CALLER 1 must be the first one kept. Were it missing, find() would give npos, the largest
  // value, and the comparison would fail.
  EXPECT_LT(rows.find(">CALLER 1<"), rows.find(">CALLER 2<"));
  EXPECT_LT(rows.find(">CALLER 999<"), rows.find(">CALLER 1000<"));
}

TEST_F(StatsRunTest, MalformedRecordsAreLeftOutAndCounted) {
  Config(dir_ / "ACTIVITY.0??");
  // A separator and a header without the "[" after the name; the date can still be read and lies
  // in the window.
  const std::string broken = kSep + "\r\n09:00 NO BRACKET x TOWN at 2400 bps on 01/02/27\r\n";
  dir_.Write("ACTIVITY.001", Call("08:00", "ANN", "01/02/27"));
  dir_.Write("ACTIVITY.002", Call("08:00", "BOB", "01/02/27") + broken + broken);
  // The last record lacks its "[" too, but is dated two years back. The count of 3 below is made
  // of the two broken records in ACTIVITY.002 and the one at the top of this log, so a bad record
  // from before the window goes unreported.
  dir_.Write("ACTIVITY.003", broken + Call("09:00", "CAROL", "01/02/27") + kSep +
                                 "\r\n09:30 OLD x TOWN at 2400 bps on 01/02/25\r\n");
  system::RunOutcome outcome = Run({"--json", "-", "--daily", dir_ / "daily.bbs"});
  ASSERT_EQ(outcome.status, 0) << outcome.message;
  EXPECT_EQ(outcome.warnings,
            std::vector<std::string>{"3 records could not be read; the first: ACTIVITY.002 line 5: "
                                     "the header has no \"[\" after the caller's name"});
  // ANN, BOB and CAROL: a bad record costs neither the good ones around it nor the run's success.
  EXPECT_EQ(JsonLines().size(), 3u);
  EXPECT_TRUE(Exists(dir_ / "daily.bbs"));
  // Leaves a single bad record, for the wording in the singular and without "the first".
  dir_.Write("ACTIVITY.002", Call("08:00", "BOB", "01/02/27"));
  dir_.Write("ACTIVITY.003", Call("09:00", "CAROL", "01/02/27") + broken);
  outcome = Run({"--json", "-"});
  EXPECT_EQ(outcome.warnings,
            std::vector<std::string>{"1 record could not be read: ACTIVITY.003 line 5: the header "
                                     "has no \"[\" after the caller's name"});
}

// An empty window is a success, and every page asked for is still written, so no page of an
// earlier day stays in place.
TEST_F(StatsRunTest, EveryOutputIsWrittenAndAWindowWithoutCallsToo) {
  // 12/26/26 is the day just before the window of seven days.
  dir_.Write("ACTIVITY.001", Call("10:00", "OLD ONE", "12/26/26"));
  const system::RunOutcome outcome =
      Run({"--json", dir_ / "calls.json", "--daily", dir_ / "daily.bbs", "--hours",
           dir_ / "hours.bbs", "--top", dir_ / "top.bbs", "--html", dir_ / "stats.html"});
  ASSERT_EQ(outcome.status, 0) << outcome.message;
  // The call list has one line for each call and no frame around them, so no calls means no bytes.
  EXPECT_EQ(ReadFile(dir_ / "calls.json"), "");
  const std::string web_page = ReadFile(dir_ / "stats.html");
  EXPECT_TRUE(web_page.starts_with("<!DOCTYPE html>\n")) << web_page;
  EXPECT_NE(web_page.find("<p>No calls today, 01/02/27.</p>"), std::string::npos);
  for (const char* page : {"daily.bbs", "hours.bbs", "top.bbs"}) {
    const std::string bytes = ReadFile(dir_ / page);
    EXPECT_TRUE(bytes.starts_with("@NOPAUSE@@CLS@\r\n")) << page;
    EXPECT_NE(bytes.find("No calls in the last 7 days"), std::string::npos) << page;
  }
  // With outputs named and none of them "-", standard output stays empty: no summary is printed.
  EXPECT_EQ(out_.bytes(), "");
  // The bulletin named in the configuration is not an output of a statistics run.
  EXPECT_FALSE(Exists(dir_ / "HELLO1.BBS"));
}

TEST_F(StatsRunTest, NoOutputAskedPrintsTheSummary) {
  // ANN has 30 and 10 minutes on 01/02/27, BOB 10 on 01/01/27: together 3 calls and 50 minutes.
  dir_.Write("ACTIVITY.001", Call("20:10", "ANN", "01/02/27", "30") +
                                 Call("20:20", "BOB", "01/01/27") +
                                 Call("21:00", "ANN", "01/02/27"));
  const system::RunOutcome outcome = Run({"--days", "2"});
  ASSERT_EQ(outcome.status, 0) << outcome.message;
  // The busiest hour adds up the same hour of different days: 20:10 on one day and 20:20 on the
  // other make 2 calls from 20:00. The columns are compared to the space.
  EXPECT_EQ(out_.bytes(),
            "Gullmere: calls of the last 2 days, 01/01/27 to 01/02/27\n"
            "  Fri 01/01/27              1 call        10 minutes\n"
            "  Sat 01/02/27              2 calls       40 minutes\n"
            "  Total                     3 calls       50 minutes\n"
            "Busiest hour: 20:00 to 20:59, 2 calls\n"
            "Top callers:\n"
            "   1. ANN                                 2 calls       40 minutes\n"
            "   2. BOB                                 1 call        10 minutes\n");
}

// Each failure writes nothing: the old files stay as they were, and no
// new one appears.
TEST_F(StatsRunTest, AFailureWritesNothing) {
  dir_.Write("ACTIVITY.001", Call("20:10", "ANN", "01/02/27"));
  const std::string cfg = dir_ / "vespholo.cfg";
  // In the cases of two outputs on one file, the order of arguments does not decide which one the
  // message blames: --daily stands before --hours, --json after --top, and both are the one told
  // to move. HELLO1.BBS is never written here, so the bulletin must be recognised without a file
  // on disk, also through "./".
  const struct {
    const char* what;
    std::vector<std::string> args;  // beside --daily and --top in the directory
    // Spoils the board for this case; it runs after the loop has put everything back.
    std::function<void()> set_up;
    // The whole message expected. In these expressions "/" binds tighter than "+", so a path is
    // joined to dir_ before the text around it is added.
    std::string message;
  } kCases[] = {
      {"no configuration",
       {},
       [&] { std::remove(cfg.c_str()); },
       "cannot open configuration file \"" + cfg + "\": No such file or directory"},
      {"no log",
       {},
       [&] { std::remove((dir_ / "ACTIVITY.001").c_str()); },
       "cannot open activity log \"" + dir_ / "ACTIVITY.001" + "\": No such file or directory"},
      {"an output whose directory is missing",
       {"--hours", dir_ / "gone/hours.bbs"},
       [] {},
       "cannot write hours chart \"" + dir_ / "gone/hours.bbs" + "\": No such file or directory"},
      {"an output that is the bulletin",
       {"--hours", dir_ / "HELLO1.BBS"},
       [] {},
       "the hours chart path \"" + dir_ / "HELLO1.BBS" +
           "\" names the bulletin; give the hours chart a file of its own"},
      {"two outputs of one file",
       {"--hours", dir_ / "daily.bbs"},
       [] {},
       "the daily chart path \"" + dir_ / "daily.bbs" +
           "\" names the hours chart; give the daily chart a file of its own"},
      {"two outputs of one file not written yet",
       {"--json", dir_ / "sub/../top.bbs"},
       [&] { std::filesystem::create_directories(dir_ / "sub"); },
       "the call list path \"" + dir_ / "sub/../top.bbs" +
           "\" names the top callers list; give the call list a file of its own"},
      {"an output that is the bulletin not written yet",
       {"--hours", dir_ / "./HELLO1.BBS"},
       [] {},
       "the hours chart path \"" + dir_ / "./HELLO1.BBS" +
           "\" names the bulletin; give the hours chart a file of its own"},
      {"an output that is the log",
       {"--json", dir_ / "ACTIVITY.001"},
       [] {},
       "the call list path \"" + dir_ / "ACTIVITY.001" +
           "\" names the activity log; give the call list a file of its own"},
      {"a web page that is the bulletin",
       {"--html", dir_ / "HELLO1.BBS"},
       [] {},
       "the statistics page path \"" + dir_ / "HELLO1.BBS" +
           "\" names the bulletin; give the statistics page a file of its own"},
      {"an output that is the hide list",
       {"--json", dir_ / "NOSHOW.LST"},
       [] {},
       "the call list path \"" + dir_ / "NOSHOW.LST" +
           "\" names the hide list; give the call list a file of its own"},
      {"no hide list on a window with calls",
       {},
       [&] { std::remove((dir_ / "noshow.lst").c_str()); },
       "cannot open hide list \"" + dir_ / "noshow.lst" +
           "\": No such file or directory (an empty noshow.lst hides nobody)"},
  };
  // Cases remove the configuration, the log or the hide list, so each turn first restores all of
  // them and no case depends on the one before.
  for (const auto& c : kCases) {
    dir_.Write("vespholo.cfg",
               testing::PaddedConfig(dir_ / "HELLO1.BBS", dir_ / "ACTIVITY.001", "Gullmere"));
    dir_.Write("ACTIVITY.001", Call("20:10", "ANN", "01/02/27"));
    dir_.Write("noshow.lst", "sysop\r\n");
    // One output has old content and the other does not exist, so both overwriting and creating a
    // file would be noticed.
    dir_.Write("daily.bbs", "old daily");
    std::remove((dir_ / "top.bbs").c_str());
    c.set_up();
    // These two outputs could be written in most cases; the trouble comes from elsewhere. A run
    // that wrote its files one by one as it went could leave one of them changed.
    std::vector<std::string> args = {"--daily", dir_ / "daily.bbs", "--top", dir_ / "top.bbs"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const system::RunOutcome outcome = Run(args);
    EXPECT_EQ(outcome.status, 1) << c.what;
    EXPECT_EQ(outcome.message, c.message) << c.what;
    EXPECT_EQ(ReadFile(dir_ / "daily.bbs"), "old daily") << c.what;
    EXPECT_FALSE(Exists(dir_ / "top.bbs")) << c.what;
    EXPECT_EQ(out_.bytes(), "") << c.what;
  }
}

// Covers --check with a run that would succeed and one that would fail.
TEST_F(StatsRunTest, CheckTellsWhatARunWouldDoAndWritesNothing) {
  // The sysop's call lies in the window but is hidden, which gives the "1, and 1 more hidden" of
  // the report.
  dir_.Write("ACTIVITY.001", Call("20:10", "ANN", "01/02/27") + Call("20:20", "SYSOP", "01/02/27"));
  system::RunOutcome outcome =
      Run({"--check", "--daily", dir_ / "daily.bbs", "--json", "-", "--html", dir_ / "s.html"});
  EXPECT_EQ(outcome.status, 0);
  // The report goes to standard output in place of the call list that "--json -" would send there.
  // The state line follows from the fixture, which gives the environment a clock and a working
  // directory but no directory for state.
  EXPECT_EQ(out_.bytes(),
            "configuration file: " + dir_ / "vespholo.cfg" +
                "\n"
                "BBS name: \"Gullmere\"\n"
                "activity log: \"" +
                dir_ / "ACTIVITY.001" +
                "\"\n"
                "window: the last 7 days, 12/27/26 to 01/02/27, by this machine's clock\n"
                "state: none is kept, since neither STATE_DIRECTORY, XDG_STATE_HOME nor HOME "
                "names a directory: each run reads the logs whole\n"
                "calls in the window: 1, and 1 more hidden by the hide list\n"
                "records that could not be read: none\n"
                "call list: standard output\n"
                "daily chart: " +
                dir_ / "daily.bbs" +
                "\n"
                "statistics page: " +
                dir_ / "s.html" +
                "\n"
                "result: a run would write the call list on standard output, the daily "
                "chart and the statistics page\n");
  EXPECT_FALSE(Exists(dir_ / "daily.bbs"));
  EXPECT_FALSE(Exists(dir_ / "s.html"));
  // A check that foresees a failure returns 1 like the run itself, but the reason stands in the
  // report's last line.
  outcome = Run({"--check", "--daily", dir_ / "gone/daily.bbs"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(out_.bytes().ends_with("result: a run would fail: cannot write daily chart \"" +
                                     dir_ / "gone/daily.bbs" + "\": No such file or directory\n"))
      << out_.bytes();
}

}  // namespace
}  // namespace vh::stats
