/*
 * Checks how the statistics program's arguments are read, by turning each parsed command into one
 * line of text and comparing that. A command is a mistake with its message, a request for help or
 * the version, or a run with its options. The table goes through the defaults, both ways to give a
 * value, the limits of the numbers and the wording of each mistake; a second test checks when a
 * run counts as the plain summary.
 */
#include "stats/stats_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vh::stats {
namespace {

std::string Show(const StatsCommand& command) {
  // The options are shown for a run alone; for a mistake the message is the whole result, so a
  // case pins its exact words.
  if (command.kind == StatsCommand::Kind::kBad) {
    return "bad: " + command.error;
  }
  if (command.kind != StatsCommand::Kind::kRun) {
    return command.kind == StatsCommand::Kind::kHelp ? "help" : "version";
  }
  const StatsOptions& o = command.options;
  // An option not given shows as -none-, which keeps it apart from one given as "-".
  const auto file = [](const std::optional<std::string>& path) { return path ? *path : "-none-"; };
  // The web page, its link and the check appear only when set, so the cases without them stay
  // short.
  return "days " + std::to_string(o.days) + " json " + file(o.json) + " daily " + file(o.daily) +
         " hours " + file(o.hours) + " top " + file(o.top) + " count " +
         std::to_string(o.top_count) + (o.html ? " html " + *o.html : "") +
         (o.callers_page.empty() ? "" : " link " + o.callers_page) + (o.check ? " check" : "") +
         " cfg " + o.config_path;
}

// Option names match in any case, but a message repeats the spelling typed: --days and then
// --Days=4 gives "--Days given twice". After "--" an argument that starts with dashes is the
// configuration file. Help is taken only when it stands alone; with a file beside it, it is an
// unknown option. A value that is absent and one that is empty get different messages for --days,
// the empty one being quoted.
TEST(ParseStatsCommandTest, OptionsValuesAndMistakes) {
  const struct {
    std::vector<std::string> args;
    std::string expected;
  } kCases[] = {
      {{"vespholo.cfg"},
       "days 7 json -none- daily -none- hours -none- top -none- count 10 cfg vespholo.cfg"},
      {{"--days", "366", "--json", "-", "--daily", "d.bbs", "--hours=h.bbs", "--top", "t.bbs",
        "--top-count=15", "x.cfg"},
       "days 366 json - daily d.bbs hours h.bbs top t.bbs count 15 cfg x.cfg"},
      {{"--html", "stats.html", "--callers-page=callers.html", "x.cfg"},
       "days 7 json -none- daily -none- hours -none- top -none- count 10 html stats.html link "
       "callers.html cfg x.cfg"},
      {{"--callers-page", "callers.html", "x.cfg"},
       "bad: --callers-page needs --html: it is a link on the web page"},
      {{"--html", "", "x.cfg"}, "bad: --html needs a file name"},
      {{"--check", "--days=1", "x.cfg"},
       "days 1 json -none- daily -none- hours -none- top -none- count 10 check cfg x.cfg"},
      {{"--", "--odd.cfg"},
       "days 7 json -none- daily -none- hours -none- top -none- count 10 cfg --odd.cfg"},
      {{"--help"}, "help"},
      {{"-h"}, "help"},
      {{"--version"}, "version"},
      {{"--days", "0", "x.cfg"}, "bad: --days needs a number of days from 1 to 366, not \"0\""},
      {{"--days", "367", "x.cfg"}, "bad: --days needs a number of days from 1 to 366, not \"367\""},
      {{"--days", "+7", "x.cfg"}, "bad: --days needs a number of days from 1 to 366, not \"+7\""},
      {{"--days=", "x.cfg"}, "bad: --days needs a number of days from 1 to 366, not \"\""},
      {{"--top-count", "16", "x.cfg"},
       "bad: --top-count needs a number of callers from 1 to 15 (the list fits one screen), not "
       "\"16\""},
      {{"--days"}, "bad: --days needs a number of days from 1 to 366"},
      {{"--json", "", "x.cfg"}, "bad: --json needs a file name"},
      {{"x.cfg", "--json"}, "bad: --json needs a file name"},
      {{"--DAYS=3", "--Json", "-", "X.CFG"},
       "days 3 json - daily -none- hours -none- top -none- count 10 cfg X.CFG"},
      {{"--days", "3", "--Days=4", "x.cfg"}, "bad: --Days given twice"},
      {{"--dayz", "3", "x.cfg"}, "bad: unknown option '--dayz'"},
      {{"--check=yes", "x.cfg"}, "bad: --check takes no value"},
      {{"--daily", "a", "--daily", "b", "x.cfg"}, "bad: --daily given twice"},
      {{"a.cfg", "b.cfg"}, "bad: one configuration file, not \"a.cfg\" and \"b.cfg\""},
      {{}, "bad: no configuration file given"},
      {{"--days", "3"}, "bad: no configuration file given"},
      {{""}, "bad: the configuration file's name is empty"},
      {{"--help", "x.cfg"}, "bad: unknown option '--help'"},
  };
  // The arguments are joined in brackets for the failure message, so that an empty argument or no
  // arguments at all can be told apart there.
  for (const auto& c : kCases) {
    std::string line;
    for (const std::string& arg : c.args) {
      line += "[" + arg + "]";
    }
    EXPECT_EQ(Show(ParseStatsCommand(c.args)), c.expected) << line;
  }
}

// The days and the length of the top list only shape what is shown, so they leave the summary on;
// asking for an output such as --json, --top or --html turns it off.
TEST(ParseStatsCommandTest, NoOutputAskedIsTheSummary) {
  EXPECT_TRUE(ParseStatsCommand({"x.cfg"}).options.summary());
  EXPECT_TRUE(ParseStatsCommand({"--days", "3", "--top-count", "4", "x.cfg"}).options.summary());
  EXPECT_FALSE(ParseStatsCommand({"--json", "-", "x.cfg"}).options.summary());
  EXPECT_FALSE(ParseStatsCommand({"--top", "t.bbs", "x.cfg"}).options.summary());
  EXPECT_FALSE(ParseStatsCommand({"--html", "s.html", "x.cfg"}).options.summary());
}

}  // namespace
}  // namespace vh::stats
