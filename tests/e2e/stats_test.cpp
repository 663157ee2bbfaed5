// The built vespholo-stats on a generated board of several node logs, its
// clock stopped (fixed_clock) on a day whose week crosses the year's end: its
// JSON against an independent reading of the logs and against the schema
// in docs/, its charts' numbers against its JSON, every display file on
// one screen as vespholo-view shows it, the bulletin left alone; and its
// command line and failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "e2e/binary_runner.h"
#include "support/flat_json.h"
#include "support/json_tally.h"
#include "support/sample_log.h"

namespace vh::testing {
namespace {

// Forty dashes, looked for anywhere in a line, so a longer row of dashes counts as a separator
// too. The planted malformed records start with it as well.
const std::string kSep(40, '-');

// The days 12/28/26 to 01/03/27, as the logs write them and in full.
const std::vector<std::pair<std::string, std::string>> kWeek = {
    {"12/28/26", "2026-12-28"}, {"12/29/26", "2026-12-29"}, {"12/30/26", "2026-12-30"},
    {"12/31/26", "2026-12-31"}, {"01/01/27", "2027-01-01"}, {"01/02/27", "2027-01-02"},
    {"01/03/27", "2027-01-03"}};

// Splits at each end mark and drops the mark. A final piece without one is kept, but text that
// ends in a mark gives no extra empty line, so the size can be used as a count of records. Empty
// lines in between are kept, which keeps line numbers right.
std::vector<std::string> Lines(const std::string& text, const std::string& end = "\n") {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(end, from)) != std::string::npos; from = at + end.size()) {
    lines.push_back(text.substr(from, at - from));
  }
  if (from < text.size()) {
    lines.push_back(text.substr(from));
  }
  return lines;
}

// Only spaces are removed, not tabs; a text of nothing but spaces becomes empty.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? ""
                                    : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool Has(const std::string& line, const std::string& what) {
  return line.find(what) != std::string::npos;
}

// A header as the generator writes it: "HH:MM NAME [LEVEL] x PLACE at
// SPEED bps on DATE", or "... x PLACE locally on DATE" for a local call.
struct Header {
  std::string on, name, location, speed;
};

// Works from the right, so brackets inside a name do no harm. In "10:00 NODE CALLER [20] x TOWN at
// 2400 bps on 01/03/27", close is 21 and open is 17: the name is the 11 characters from 6, the
// level "20", and the place part "TOWN at 2400 bps on ", which splits into "TOWN" and "2400". A
// line that does not fit gives nullopt, which the caller counts as malformed.
std::optional<Header> ReadHeader(const std::string& line) {
  const std::size_t close = line.rfind("] x ");
  const std::size_t open = close == std::string::npos ? close : line.rfind(" [", close);
  // An open below 6 would leave no room for the time and its space, and the name's length, open -
  // 6, would wrap round.
  if (open == std::string::npos || open < 6 || line.size() < 8 + 4) {
    return std::nullopt;
  }
  const std::string level = line.substr(open + 2, close - open - 2);
  if (level.empty() || level.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  // The speed starts as "LOCAL" and is replaced only on the path for calls with a bps figure.
  Header header{
      .on = line.substr(0, 5), .name = line.substr(6, open - 6), .location = {}, .speed = "LOCAL"};
  // The caller has already found an eight-character date at the end of the line, and "] x " cannot
  // overlap it, so this length does not go below zero.
  const std::string place = line.substr(close + 4, line.size() - 8 - close - 4);  // "... on "
  if (Has(place, "locally")) {
    if (!place.ends_with(" on ")) {
      return std::nullopt;
    }
    // Only " on " is cut off, so the word stays in the location: "TOWN locally on " gives "TOWN
    // locally".
    header.location = place.substr(0, place.size() - 4);
    return header;
  }
  // The last " at " is the one before the speed, so a place may contain the word: "INN at LAKE at
  // 2400 bps on " gives "INN at LAKE".
  const std::size_t at = place.rfind(" at ");
  if (at == std::string::npos || !place.ends_with(" bps on ")) {
    return std::nullopt;
  }
  header.location = place.substr(0, at);
  header.speed = place.substr(at + 4, place.size() - 8 - at - 4);
  return header;
}

// The calls of the week in the logs, read here on their own: a record is a
// separator, then the first line that ends with a date of the week (unless
// "READY FOR CALLS" comes first), its events, and its sign-off line. The
// hide list is "SYSOP".
std::vector<JsonObject> ReadTheWeek(const std::vector<std::pair<std::string, std::string>>& logs,
                                    int& malformed) {
  struct Row {
    std::size_t log;
    std::size_t order;
    JsonObject call;
  };
  std::vector<Row> rows;
  malformed = 0;
  for (std::size_t n = 0; n < logs.size(); ++n) {
    enum { kSeek, kHeader, kEvents } state = kSeek;
    JsonObject call;
    for (const std::string& line : Lines(logs[n].second, "\r\n")) {
      if (state == kSeek) {
        state = Has(line, kSep) ? kHeader : kSeek;
        continue;
      }
      if (state == kHeader) {
        if (Has(line, "READY FOR CALLS")) {
          state = kSeek;
          continue;
        }
        const auto day = std::find_if(kWeek.begin(), kWeek.end(), [&](const auto& d) {
          return line.size() >= 8 && line.ends_with(d.first);
        });
        if (day == kWeek.end()) {
          continue;
        }
        const std::optional<Header> header = ReadHeader(line);
        if (!header) {
          ++malformed;
          state = kSeek;
          continue;
        }
        const std::string name = Trimmed(header->name);
        if (name.starts_with("SYSOP")) {
          state = kSeek;
          continue;
        }
        call = {{"date", day->second},
                {"log", logs[n].first},
                {"on", header->on},
                {"name", name},
                {"location", Trimmed(header->location)},
                {"speed", header->speed},
                {"uploads", 0LL},
                {"downloads", 0LL},
                {"messages", 0LL},
                {"new_users", 0LL}};
        state = kEvents;
        continue;
      }
      const auto count = [&](const char* key) { ++std::get<long long>(call[key]); };
      if (Has(line, " message left in ")) {
        count("messages");
        continue;
      }
      if (Has(line, " New user added")) {
        count("new_users");
      }
      const bool normal = Has(line, "Signed off NORMALLY. ");
      if (!normal && !Has(line, "Off by DROPPING CARRIER")) {
        if (Has(line, "download")) {
          count("downloads");
        } else if (Has(line, "UPLOADED")) {
          count("uploads");
        }
        continue;
      }
      const std::size_t logged = line.rfind("Time Logged: ");
      const std::size_t with = line.rfind(" with ");
      EXPECT_TRUE(logged != std::string::npos && with != std::string::npos && with > logged)
          << line;
      call["off"] = line.substr(0, 5);
      call["minutes"] = std::stoll(line.substr(logged + 13, with - logged - 13));
      call["ended"] = std::string(normal ? "normal" : "carrier");
      rows.push_back({n, rows.size(), call});
      state = kSeek;
    }
  }
  // Day by day; within a day by log-on time, then the logs' order, then
  // each log's own.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    const auto key = [](const Row& r) {
      return std::tuple(std::get<std::string>(r.call.at("date")),
                        std::get<std::string>(r.call.at("on")), r.log, r.order);
    };
    return key(a) < key(b);
  });
  std::vector<JsonObject> calls;
  calls.reserve(rows.size());
  for (const Row& row : rows) {
    calls.push_back(row.call);
  }
  return calls;
}

// The words of a display file's row as vespholo-view --text shows it,
// without its frame.
std::vector<std::string> Words(std::string row) {
  for (const char* glyph : {"▌", "▐", "▄"}) {
    for (std::size_t at; (at = row.find(glyph)) != std::string::npos;) {
      // Each glyph is three bytes in UTF-8 and is replaced whole. The blank put in its place keeps
      // the words on either side of it apart.
      row.replace(at, std::string(glyph).size(), " ");
    }
  }
  std::istringstream in(row);
  std::vector<std::string> words;
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

class StatsBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three nodes, twelve days each up to 01/03/27; a malformed record of
    // 12/30/26 in node 2, and the sysop's local calls hidden.
    const std::string makelog = ProgramCommand(VESPHOLO_MAKELOG);
    ASSERT_EQ(std::system((makelog + " --nodes 3 " + dir_.path() +
                           " --size 150K --days 12 --seed 5 --today 01/03/27")
                              .c_str()),
              0);
    std::string node2 = ReadFile(dir_ / "ACTIVITY.002");
    // After the line that follows a sign-off of that day (its READY FOR
    // CALLS), where a new record is looked for.
    const std::size_t signed_off = node2.find("Signed off NORMALLY", node2.find(" on 12/30/26"));
    ASSERT_NE(signed_off, std::string::npos);
    const std::size_t at = node2.find("\r\n", node2.find("\r\n", signed_off) + 2) + 2;
    node2.insert(at, kSep + "\r\n13:13 NO BRACKET x TOWN at 2400 bps on 12/30/26\r\n");
    dir_.Write("ACTIVITY.002", node2);
    dir_.Write("noshow.lst", "SYSOP\r\n");
    dir_.Write("vespholo.cfg",
               PaddedConfig(dir_ / "HELLO1.BBS", dir_ / "ACTIVITY.00?", "Vesper Hollow BBS"));
  }

  // The command, run twice: the second run starts where the first found
  // the window's days began (the test's state home carries it over), and
  // must say and write what the first did.
  BinaryResult Stats(const std::vector<std::string>& args) {
    const BinaryResult first =
        RunBinary(VESPHOLO_STATS_BINARY_PATH, args, dir_.path(), on_the_day_);
    const std::map<std::string, std::string> written = Files();
    BinaryResult again = RunBinary(VESPHOLO_STATS_BINARY_PATH, args, dir_.path(), on_the_day_);
    EXPECT_EQ(again.status, first.status);
    EXPECT_EQ(again.out, first.out);
    EXPECT_EQ(again.err, first.err);
    EXPECT_EQ(Files(), written);
    return again;
  }

  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : ListDir(dir_.path())) {
      files[name] = ReadFile(dir_ / name);
    }
    return files;
  }

  // The logs are read after the malformed record went in. Their order here settles ties between
  // calls that begin at the same time on different nodes, and the names are compared with the
  // "log" value in the JSON.
  std::vector<std::pair<std::string, std::string>> Logs() const {
    std::vector<std::pair<std::string, std::string>> logs;
    for (const char* name : {"ACTIVITY.001", "ACTIVITY.002", "ACTIVITY.003"}) {
      logs.emplace_back(name, ReadFile(dir_ / name));
    }
    return logs;
  }

  std::vector<std::string> Shown(const std::string& page) {
    const BinaryResult shown =
        RunBinary(VESPHOLO_VIEW_BINARY_PATH, {"--text", dir_ / page}, dir_.path());
    EXPECT_EQ(shown.status, 0) << shown.err;
    return Lines(shown.out);
  }

  TempDir dir_;
  const std::map<std::string, std::string> on_the_day_ = ClockAt("2027-01-03 20:00:00");
};

TEST_F(StatsBinaryTest, TheJsonIsWhatAnIndependentReadingOfTheLogsFinds) {
  const BinaryResult result = Stats({"--json", "calls.json", "vespholo.cfg"});
  ASSERT_EQ(result.status, 0) << result.err;
  int malformed = 0;
  const std::vector<JsonObject> expected = ReadTheWeek(Logs(), malformed);
  EXPECT_EQ(malformed, 1);
  const std::string said = "vespholo-stats: 1 record could not be read: ACTIVITY.002 line ";
  const std::string cause = ": the header has no \"[\" after the caller's name\n";
  ASSERT_TRUE(result.err.starts_with(said) && result.err.ends_with(cause)) << result.err;
  // The text between the two fixed parts must be the line number; it is checked to be digits only,
  // not for its value.
  const std::string line_number =
      result.err.substr(said.size(), result.err.size() - said.size() - cause.size());
  EXPECT_FALSE(line_number.empty() ||
               line_number.find_first_not_of("0123456789") != std::string::npos)
      << result.err;
  const std::vector<std::string> lines = Lines(ReadFile(dir_ / "calls.json"));
  ASSERT_EQ(lines.size(), expected.size());
  // That is at least 421 calls. Without such a floor, two empty lists would agree and the test
  // would pass.
  EXPECT_GT(lines.size(), 7 * 3 * 20u);  // three nodes, a week, some 40 calls a day each
  std::set<std::string> dates;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const JsonObject got = FlatJson(lines[k]).Object();
    // Whole objects are compared, so a key too many or too few fails just as a wrong value does.
    ASSERT_EQ(got, expected[k]) << "line " << k + 1 << ": " << lines[k];
    dates.insert(Text(got, "date"));
  }
  EXPECT_EQ(dates.size(), 7u);  // every day of the week, both years
}

TEST_F(StatsBinaryTest, TheJsonHoldsToTheSchemaInDocs) {
  const std::string python = "/usr/bin/python3";
  if (!Exists(python) ||
      std::system((python + " -c 'import jsonschema' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "python3-jsonschema is not installed";
  }
  ASSERT_EQ(Stats({"--json", "calls.json", "vespholo.cfg"}).status, 0);
  // A line that breaks the schema is found, so the check can fail.
  dir_.Write("broken.json", "{\"date\":\"2027-13-01\"}\n");
  // The printed number is that of the last line validated, so it can be compared with the file's
  // line count. For an empty file n is never set and print fails, which gives a non-zero status.
  const std::string validate = std::string(
      "import json, sys, jsonschema\n"
      "schema = json.load(open(sys.argv[1]))\n"
      "jsonschema.Draft202012Validator.check_schema(schema)\n"
      "for n, line in enumerate(open(sys.argv[2], encoding='utf-8'), 1):\n"
      "    jsonschema.validate(json.loads(line), schema, cls=jsonschema.Draft202012Validator)\n"
      "print(n)\n");
  dir_.Write("validate.py", validate);
  const std::string schema =
      std::string(VESPHOLO_SOURCE_DIR) + "/docs/vespholo-stats-calls.schema.json";
  const BinaryResult good =
      RunBinary(python, {dir_ / "validate.py", schema, dir_ / "calls.json"}, dir_.path());
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.out, std::to_string(Lines(ReadFile(dir_ / "calls.json")).size()) + "\n");
  const BinaryResult bad =
      RunBinary(python, {dir_ / "validate.py", schema, dir_ / "broken.json"}, dir_.path());
  EXPECT_NE(bad.status, 0);
  // The exit status alone would also be non-zero for a missing file or module; the name of the
  // exception shows that the schema refused the line.
  EXPECT_TRUE(Has(bad.err, "ValidationError")) << bad.err;
}

TEST_F(StatsBinaryTest, TheChartsSayWhatTheJsonSays) {
  const BinaryResult result = Stats({"--json", "calls.json", "--daily", "daily.bbs", "--hours",
                                     "hours.bbs", "--top", "top.bbs", "vespholo.cfg"});
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<JsonObject> calls;
  for (const std::string& line : Lines(ReadFile(dir_ / "calls.json"))) {
    calls.push_back(FlatJson(line).Object());
  }
  JsonTally tally = TallyOf(calls);
  std::map<std::string, std::vector<long long>>& days = tally.days;
  std::map<std::string, long long>& hours = tally.hours;
  ASSERT_EQ(days.size(), 7u);

  // The daily chart: a row a day, its six numbers those of the day's calls.
  int day_rows = 0;
  for (const std::string& row : Shown("daily.bbs")) {
    const std::vector<std::string> words = Words(row);
    if (words.size() >= 8 && days.contains(words[0])) {
      ++day_rows;
      for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(std::stoll(words[2 + k]), days[words[0]][k]) << row;
      }
    }
  }
  EXPECT_EQ(day_rows, 7);

  // The hours chart: each hour's count at its bar, two hours a row.
  std::map<std::string, long long> charted;
  for (const std::string& row : Shown("hours.bbs")) {
    const std::vector<std::string> words = Words(row);
    for (std::size_t k = 0; k + 1 < words.size(); ++k) {
      if (words[k].size() == 2 && std::isdigit(words[k][0]) && std::isdigit(words[k][1]) &&
          std::isdigit(words[k + 1][0]) && words[k + 1].find('/') == std::string::npos) {
        charted[words[k]] = std::stoll(words[k + 1]);
        ++k;
      }
    }
  }
  EXPECT_EQ(charted.size(), 24u);
  for (const auto& [hour, count] : charted) {
    EXPECT_EQ(count, hours.contains(hour) ? hours[hour] : 0) << hour;
  }

  // The top list: the ten with the most calls, then minutes, then name.
  const std::vector<std::pair<std::string, JsonCaller>> ranked = tally.Top(10);
  std::vector<std::string> expected_top;
  for (std::size_t k = 0; k < ranked.size(); ++k) {
    const JsonCaller& c = ranked[k].second;
    expected_top.push_back(std::to_string(k + 1) + ". " + ranked[k].first + " " +
                           std::to_string(c.calls) + " " + std::to_string(c.minutes) + " " +
                           std::to_string(c.uploads) + " " + std::to_string(c.downloads) + " " +
                           Mdy(c.last));
  }
  std::vector<std::string> top;
  for (const std::string& row : Shown("top.bbs")) {
    const std::vector<std::string> words = Words(row);
    if (!words.empty() && words[0].ends_with(".") && std::isdigit(words[0][0])) {
      std::string joined;
      for (const std::string& word : words) {
        joined += (joined.empty() ? "" : " ") + word;
      }
      top.push_back(joined);
    }
  }
  EXPECT_EQ(top, expected_top);
}

TEST_F(StatsBinaryTest, EveryDisplayFileFitsOneScreenAndTheBulletinStaysAsItWas) {
  ASSERT_EQ(RunVespholo({"vespholo.cfg"}, dir_.path(), on_the_day_).status, 0);
  const std::string bulletin = ReadFile(dir_ / "HELLO1.BBS");
  for (const char* days : {"1", "7", "30", "366"}) {
    const BinaryResult result =
        Stats({"--days", days, "--daily", "daily.bbs", "--hours", "hours.bbs", "--top", "top.bbs",
               "--top-count", "15", "vespholo.cfg"});
    ASSERT_EQ(result.status, 0) << result.err;
    for (const char* page : {"daily.bbs", "hours.bbs", "top.bbs"}) {
      const std::vector<std::string> rows = Shown(page);
      // The file's last two lines, "@0F@" and "@PAUSE@", take a row each
      // below the rows shown.
      EXPECT_LE(rows.size() + 2, 24u) << page << ", " << days << " days";
      for (const std::string& row : rows) {
        std::size_t columns = 0;
        for (const char c : row) {
          columns += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
        }
        EXPECT_LE(columns, 79u) << page << ", " << days << " days: " << row;
      }
      EXPECT_TRUE(Has(rows[1], "Vesper Hollow BBS")) << page;
    }
  }
  EXPECT_EQ(ReadFile(dir_ / "HELLO1.BBS"), bulletin);
  // Today's calls in the JSON are the bulletin's rows.
  ASSERT_EQ(Stats({"--days", "1", "--json", "-", "vespholo.cfg"}).status, 0);
  const std::size_t rows = Lines(Stats({"--days", "1", "--json", "-", "vespholo.cfg"}).out).size();
  std::size_t bulletin_rows = 0;
  for (std::size_t at = 0; (at = bulletin.find(" @3F@", at)) != std::string::npos; ++at) {
    ++bulletin_rows;
  }
  EXPECT_EQ(bulletin_rows, rows);
}

// Sixty node logs under a limit of 16 descriptors: the scans share what
// there is, a log that finds none left is read again from its start, and
// each call and malformed record is counted once.
TEST(StatsFewDescriptorsTest, ManyNodeLogsAreEachCountedOnce) {
  TempDir dir;
  std::string log;
  while (log.size() < std::size_t{2} * 1024 * 1024) {
    log += CallRecordText("09:00", "OLD CALLER", "YESTERVILLE", "2400", DaysAgoText(30), "",
                          "09:30", "5");
  }
  log += kSep + "\r\n09:40 NO BRACKET x TOWN at 2400 bps on " + TodayText() + "\r\n";
  log += CallRecordText("10:00", "NODE CALLER", "TOWN", "2400", TodayText(), "", "10:10", "10");
  dir.Write("ACTIVITY.001", log);
  for (int i = 2; i <= 60; ++i) {
    const std::string name = "ACTIVITY." + std::to_string(1000 + i).substr(1);
    ASSERT_EQ(link((dir / "ACTIVITY.001").c_str(), (dir / name).c_str()), 0);
  }
  dir.Write("vespholo.cfg", PaddedConfig(dir / "HELLO1.BBS", dir / "ACTIVITY.*", "Gullmere"));
  dir.Write("noshow.lst", "nobody hidden");
  std::vector<std::string> limited = {"-c", "ulimit -n 16 && exec \"$@\"", "sh"};
  for (const std::string& word : ProgramWords(VESPHOLO_STATS_BINARY_PATH)) {
    limited.push_back(word);
  }
  limited.insert(limited.end(), {"--json", "-", "vespholo.cfg"});
  const BinaryResult result = RunBinary("/bin/sh", limited, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Lines(result.out).size(), 60u);
  EXPECT_EQ(result.err,
            "vespholo-stats: 60 records could not be read; the first: ACTIVITY.001 line " +
                std::to_string(Lines(log, "\r\n").size() - 3) +
                ": the header has no \"[\" after the caller's name\n");
}

// A log whose minutes are planted huge: the sums of twenty calls of 18
// digits are held at the largest figure, in the summary too, and one call
// of 17 digits leaves every row of the display files within 79 columns.
TEST(StatsHugeFiguresTest, SumsAreHeldAndEveryFigureFitsItsColumn) {
  TempDir dir;
  dir.Write("vespholo.cfg", PaddedConfig(dir / "HELLO1.BBS", dir / "ACTIVITY.001", "Gullmere"));
  dir.Write("noshow.lst", "");
  const struct {
    const char* what;
    int calls;
    std::size_t digits;
    std::string total;  // the summary's total row
  } kCases[] = {
      {"twenty calls of 18 digits", 20, 18,
       "  Total                    20 calls 9223372036854775807 minutes\n"},
      {"one call of 17 digits", 1, 17,
       "  Total                     1 call  99999999999999999 minutes\n"},
  };
  for (const auto& c : kCases) {
    std::string log;
    for (int k = 0; k < c.calls; ++k) {
      log += CallRecordText("10:00", "HUGE CALLER", "TOWN", "2400", TodayText(), "", "10:10",
                            std::string(c.digits, '9'));
    }
    dir.Write("ACTIVITY.001", log);
    const BinaryResult summary =
        RunBinary(VESPHOLO_STATS_BINARY_PATH, {"vespholo.cfg"}, dir.path());
    EXPECT_EQ(summary.status, 0) << c.what << ": " << summary.err;
    EXPECT_NE(summary.out.find(c.total), std::string::npos) << c.what << "\n" << summary.out;
    const BinaryResult pages = RunBinary(
        VESPHOLO_STATS_BINARY_PATH,
        {"--daily", "daily.bbs", "--hours", "hours.bbs", "--top", "top.bbs", "vespholo.cfg"},
        dir.path());
    ASSERT_EQ(pages.status, 0) << c.what << ": " << pages.err;
    for (const char* page : {"daily.bbs", "hours.bbs", "top.bbs"}) {
      const BinaryResult shown =
          RunBinary(VESPHOLO_VIEW_BINARY_PATH, {"--text", dir / page}, dir.path());
      for (const std::string& row : Lines(shown.out)) {
        std::size_t columns = 0;
        for (const char ch : row) {
          columns += (static_cast<unsigned char>(ch) & 0xC0) == 0x80 ? 0 : 1;
        }
        EXPECT_LE(columns, 79u) << c.what << ", " << page << ": " << row;
      }
    }
  }
}

TEST(StatsCommandLineTest, BadCommandLinesAndFailuresEndWithOneLine) {
  TempDir dir;
  dir.Write("vespholo.cfg", PaddedConfig(dir / "HELLO1.BBS", dir / "ACTIVITY.001", "Gullmere"));
  dir.Write("noshow.lst", "");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } kCases[] = {
      {{"--days", "0", "vespholo.cfg"},
       2,
       "vespholo-stats: --days needs a number of days from 1 to 366, not \"0\"\n"
       "Try 'vespholo-stats --help'.\n"},
      {{"--bogus", "vespholo.cfg"},
       2,
       "vespholo-stats: unknown option '--bogus'\nTry 'vespholo-stats --help'.\n"},
      {{}, 2, "vespholo-stats: no configuration file given\nTry 'vespholo-stats --help'.\n"},
      {{"missing.cfg"},
       1,
       "vespholo-stats: cannot open configuration file \"missing.cfg\": No such file or "
       "directory\n"},
      {{"vespholo.cfg"},
       1,
       "vespholo-stats: cannot open activity log \"" + dir / "ACTIVITY.001" +
           "\": No such file or directory\n"},
      // Outputs that name one file before it exists: another output, or
      // the bulletin by a path of its own.
      {{"--json", "a.out", "--daily", "./a.out", "vespholo.cfg"},
       1,
       "vespholo-stats: the call list path \"a.out\" names the daily chart; give the call list a "
       "file of its own\n"},
      {{"--json", dir / "a.out", "--daily", "a.out", "vespholo.cfg"},
       1,
       "vespholo-stats: the call list path \"" + dir / "a.out" +
           "\" names the daily chart; give the call list a file of its own\n"},
      {{"--top", "./HELLO1.BBS", "vespholo.cfg"},
       1,
       "vespholo-stats: the top callers list path \"./HELLO1.BBS\" names the bulletin; give the "
       "top callers list a file of its own\n"},
  };
  for (const auto& c : kCases) {
    const BinaryResult result = RunBinary(VESPHOLO_STATS_BINARY_PATH, c.args, dir.path());
    EXPECT_EQ(result.status, c.status) << c.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
  const BinaryResult help = RunBinary(VESPHOLO_STATS_BINARY_PATH, {"--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: vespholo-stats [OPTION...] CONFIG-FILE\n"));
  const BinaryResult version = RunBinary(VESPHOLO_STATS_BINARY_PATH, {"--version"}, dir.path());
  EXPECT_TRUE(version.out.starts_with("vespholo-stats ")) << version.out;
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"noshow.lst", "vespholo.cfg"}));
}

}  // namespace
}  // namespace vh::testing
