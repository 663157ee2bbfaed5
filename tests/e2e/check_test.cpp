// vespholo --check on the built binary: what it says about small boards,
// that it changes nothing, and that its verdict is what a run then does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "e2e/binary_runner.h"
#include "support/sample_log.h"
#include "support/text_search.h"

namespace vh::testing {
namespace {

// Every file of the directory with its bytes, to see that nothing changed.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  // Keyed by path in a sorted map, so two snapshots compare with == whatever order the directory
  // is read in. Directories get an entry of their own, so a directory made or removed shows as a
  // changed key.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    // A link is kept as its target's name, with a "-> " mark, and not as the bytes behind it. A
    // link that is pointed elsewhere, or replaced by a regular file with the same bytes, therefore
    // still counts as a change.
    files[entry.path().string()] =
        entry.is_symlink() ? "-> " + std::filesystem::read_symlink(entry.path()).string()
                           : ReadFile(entry.path().string());
  }
  return files;
}

// Takes the text by value, so the caller's log keeps its bytes. Without(log, '\r') turns each CR
// LF into a lone LF, one byte shorter per line.
std::string Without(std::string text, char c) {
  std::erase(text, c);
  return text;
}

// Each case builds a board, runs the check on it, compares the report, and then makes a real run
// on the same files. The run must exit as the check did and do what the report's last line said,
// so a verdict that drifts from the program's behaviour fails even where the wording still
// matches.
TEST(CheckTest, SaysWhatARunWouldMeetAndAgreesWithTheRun) {
  // Both calls of this log count as calls of today; cases that need another log write over it. The
  // lambdas that capture by reference use this string, which outlives them.
  const std::string today_log = TwoCallLog(TodayText(), DaysAgoText(1));
  const std::string config = PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Gullmere");
  const struct {
    const char* name;
    // Called after the default log and configuration are written, so a case states only what
    // differs. Writing ACTIVITY.001 or vespholo.cfg again replaces the default; noshow.lst has no
    // default, and a case that leaves it out tests its absence.
    std::function<void(const TempDir&)> board;  // on top of a log of today and a config
    // The exit status of the check, and of the run that follows it: 0 also when there is nothing
    // to show, 1 when a run would fail.
    int status;
    // Lines of the report, in order; "@" is the directory, a line ending in
    // "*" is the start of one.
    std::vector<std::string> lines;
    // Starts of lines the report must not hold.
    std::vector<std::string> absent = {};
  } kCases[] = {
      {"a good board",
       [](const TempDir& d) { d.Write("noshow.lst", "dave\n"); },
       0,
       {"configuration file: @/vespholo.cfg", "bulletin path: \"HELLO1.BBS\", a Linux path",
        "BBS name: \"Gullmere\"", "activity log path: \"ACTIVITY.001\", a Linux path",
        "activity log: found, " + std::to_string(today_log.size()) +
            " bytes, CR LF line ends, last record dated " + TodayText(),
        "calls of today: 2, 1 of them hidden by the hide list",
        "hide list: @/noshow.lst, hides callers whose name starts with \"DAVE\" in any case",
        "bulletin directory: @ exists and this user may write in it",
        "bulletin: @/HELLO1.BBS does not exist yet; the first run with calls makes it",
        "result: a run would write the bulletin with 1 call"}},
      {"a log converted to LF, a hide list from another system",
       [&](const TempDir& d) {
         // The expected size comes from the same conversion, so it follows the sample log if that
         // changes. Both calls must still be found, though no line ends in CR.
         d.Write("ACTIVITY.001", Without(today_log, '\r'));
         // Three differences at once: a file name in mixed case, a UTF-8 byte order mark before
         // the first name, and a name in lower case. The mark must not become part of the name, or
         // "MARY JONES" would hide nobody and the verdict would be 2 calls.
         d.Write("NoShow.Lst", "\xEF\xBB\xBFmary jones\r\n");
       },
       0,
       {"activity log: found, " + std::to_string(Without(today_log, '\r').size()) +
            " bytes, LF line ends (each read as CR LF), last record dated " + TodayText(),
        "calls of today: 2, 1 of them hidden by the hide list",
        "hide list: @/NoShow.Lst, hides callers whose name starts with \"MARY JONES\" in any "
        "case",
        "result: a run would write the bulletin with 1 call"}},
      {"a quiet day without a hide list",
       [](const TempDir& d) {
         // No hide list is written here, yet the status is 0: with no calls of today the list is
         // not needed. The case "calls but no hide list" has the same gap on a day with 2 calls
         // and fails.
         d.Write("ACTIVITY.001", TwoCallLog(DaysAgoText(3), DaysAgoText(4)));
       },
       0,
       {"activity log: found, " +
            std::to_string(TwoCallLog(DaysAgoText(3), DaysAgoText(4)).size()) +
            " bytes, CR LF line ends, last record dated " + DaysAgoText(3),
        "newest call: " + DaysAgoText(3) +
            ", 3 days ago (is the BBS writing this log? do its clock and TZ agree with this "
            "machine's?)",
        "calls of today: 0, 0 of them hidden by the hide list",
        "hide list: missing: no noshow.lst in @ in any case; a run fails on a day with calls (an "
        "empty one hides nobody)",
        "result: a run would find no calls of today to show and leave the bulletin as it is"}},
      {"every caller hidden",
       [](const TempDir& d) {
         // The only call of the day, and "mary" matches the start of "MARY JONES" in any case. 1
         // call less 1 hidden leaves 0 to show, which is the same verdict as a day without calls.
         d.Write("ACTIVITY.001", CallRecordText("08:15", "MARY JONES", "SPRINGFIELD, IL", "14400",
                                                TodayText(), "", "08:31", "16"));
         d.Write("noshow.lst", "mary\n");
       },
       0,
       {"calls of today: 1, 1 of them hidden by the hide list",
        "result: a run would find no calls of today to show and leave the bulletin as it is"}},
      {"calls but no hide list",
       [](const TempDir&) {},
       1,
       {"calls of today: 2, not checked against the hide list (see the last line)",
        "hide list: missing: no noshow.lst in @ in any case; a run fails on a day with calls (an "
        "empty one hides nobody)",
        "result: a run would fail: cannot open hide list \"./noshow.lst\": No such file or "
        "directory (an empty noshow.lst hides nobody)"}},
      {"a DOS path to the log",
       [](const TempDir& d) {
         // The doubled backslashes are C++ escapes; the file holds single ones. Linux takes a
         // backslash as an ordinary character of a name, so opening the path gives "No such file
         // or directory", and the DOS hint has to be added to that.
         d.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "C:\\WC30\\ACTIVITY.001", "Gullmere"));
         d.Write("noshow.lst", "");
       },
       1,
       {"activity log path: \"C:\\WC30\\ACTIVITY.001\", which looks like a DOS path; give the "
        "Linux path of the file",
        "activity log: not found (No such file or directory)",
        "calls of today: not counted (see the last line)",
        "result: a run would fail: cannot open activity log \"C:\\WC30\\ACTIVITY.001\": No such "
        "file or directory (this looks like a DOS path; give the Linux path of the file)"}},
      {"the bulletin's directory is missing",
       [](const TempDir& d) {
         // The directory disp is never made. The log can still be read, so the calls are counted
         // in full and only the bulletin's lines and the verdict report the failure.
         d.Write("vespholo.cfg", PaddedConfig("disp/HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
         d.Write("noshow.lst", "");
       },
       1,
       {"calls of today: 2, 0 of them hidden by the hide list",
        "bulletin directory: @/disp cannot be used: No such file or directory",
        "bulletin: @/disp/HELLO1.BBS does not exist, and a run cannot make it there (see the line "
        "above)",
        "result: a run would fail: cannot write bulletin \"disp/HELLO1.BBS\": No such file or "
        "directory"}},
      {"a DOS path to the bulletin",
       [](const TempDir& d) {
         // A DOS path to the bulletin is refused for its look alone, unlike one to the log, which
         // is tried first. The lines about the bulletin and its directory must then be absent, as
         // they would describe a place no run would use.
         d.Write("vespholo.cfg",
                 PaddedConfig("C:\\WC30\\DISP\\HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
         d.Write("noshow.lst", "");
       },
       1,
       {"bulletin path: \"C:\\WC30\\DISP\\HELLO1.BBS\", which looks like a DOS path; give the "
        "Linux path of the file",
        "result: a run would fail: the bulletin path \"C:\\WC30\\DISP\\HELLO1.BBS\" looks like a "
        "DOS path; give the Linux path of the file"},
       {"bulletin directory: ", "bulletin: "}},
      {"the log's name in another case",
       [](const TempDir& d) {
         // The default ACTIVITY.001 stays on disk, so only the letter case of the configured name
         // is wrong. The hint needs a file system that tells the two names apart.
         d.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "activity.001", "Gullmere"));
         d.Write("noshow.lst", "");
       },
       1,
       {"activity log: not found (No such file or directory); \"ACTIVITY.001\" is there (Linux "
        "names are case-sensitive)",
        "result: a run would fail: activity log \"activity.001\" not found; \"ACTIVITY.001\" is "
        "there (Linux names are case-sensitive)"}},
      {"the log's directory in another case",
       [&](const TempDir& d) {
         // Here the file's name is right and its directory's is not, so the hint must name the
         // whole path. The default ACTIVITY.001 beside LOGS must not be offered instead.
         std::filesystem::create_directory(d / "LOGS");
         d.Write("LOGS/ACTIVITY.001", today_log);
         d.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "logs/ACTIVITY.001", "Gullmere"));
         d.Write("noshow.lst", "");
       },
       1,
       {"result: a run would fail: activity log \"logs/ACTIVITY.001\" not found; "
        "\"LOGS/ACTIVITY.001\" is there (Linux names are case-sensitive)"}},
      {"node logs in a directory of another case",
       [&](const TempDir& d) {
         // Both parts of the pattern differ in case from what is on disk, and the "?" has to match
         // the "1". The hint names a real file, not the pattern.
         std::filesystem::create_directory(d / "NODES");
         d.Write("NODES/ACTIVITY.001", today_log);
         d.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "nodes/activity.00?", "Gullmere"));
         d.Write("noshow.lst", "");
       },
       1,
       {"activity log: a pattern of node logs that matches no regular file; "
        "\"NODES/ACTIVITY.001\" is there (Linux names are case-sensitive)",
        "result: a run would fail: activity log \"nodes/activity.00?\" not found; "
        "\"NODES/ACTIVITY.001\" is there (Linux names are case-sensitive)"}},
      {"a log dated after today",
       [](const TempDir& d) {
         // A negative count of days lies ahead of today. The future date draws a question about
         // the clock but is no failure: no call is of today, so the status stays 0.
         d.Write("ACTIVITY.001", TwoCallLog(DaysAgoText(-2), DaysAgoText(1)));
         d.Write("noshow.lst", "");
       },
       0,
       {"newest call: " + DaysAgoText(-2) +
            ", 2 days after today (do the BBS's clock and TZ agree with this machine's?)",
        "result: a run would find no calls of today to show and leave the bulletin as it is"}},
      {"a log of today",
       [](const TempDir& d) { d.Write("noshow.lst", ""); },
       0,
       {"result: a run would write the bulletin with 2 calls"},
       {"newest call: ", "mixed line ends"}},
      {"a CR LF log with two lines ended by LF alone",
       [&](const TempDir& d) {
         // A copy, as later cases still use today_log with its CR LF ends.
         std::string mixed = today_log;
         for (const std::string line : {"23:58 READY FOR CALLS\r\n", "NEWGAME.ZIP\r\n"}) {
           // Removes just the CR: "NEWGAME.ZIP\r\n" has 13 characters, so 13 - 2 = 11 is the CR's
           // place from the line's start. Both texts must stand in the sample log with CR LF; for
           // one that does not, find gives npos, the sum wraps round to a small index and another
           // byte is erased.
           mixed.erase(mixed.find(line) + line.size() - 2, 1);
         }
         d.Write("ACTIVITY.001", mixed);
         d.Write("noshow.lst", "");
       },
       0,
       {"mixed line ends: 2 lines end in LF alone, not CR LF; a run ends lines at CR only, so "
        "the line after each of them is read as part of the line before",
        "result: a run would write the bulletin with 2 calls"}},
      {"the bulletin is a link",
       [](const TempDir& d) {
         d.Write("noshow.lst", "");
         d.Write("www.bbs", "old bulletin");
         symlink((d / "www.bbs").c_str(), (d / "HELLO1.BBS").c_str());
       },
       0,
       {"bulletin: @/HELLO1.BBS is a symbolic link to @/www.bbs",
        "result: a run would write the bulletin with 2 calls"}},
      {"the bulletin would replace the log",
       [](const TempDir& d) {
         // One file is named both as the log and as the bulletin. Writing the bulletin would
         // destroy the log, so the refusal comes before counting and the report says "not
         // counted".
         d.Write("vespholo.cfg", PaddedConfig("ACTIVITY.001", "ACTIVITY.001", "Gullmere"));
         d.Write("noshow.lst", "");
       },
       1,
       {"calls of today: not counted (see the last line)",
        "result: a run would fail: the bulletin path \"ACTIVITY.001\" names the activity log; "
        "give the bulletin a file of its own"}},
      {"a header of today without a name",
       [&](const TempDir& d) {
         d.Write("ACTIVITY.001",
                 today_log +
                     "----------------------------------------\r\n10:00 NOBODY x at 2400 "
                     "bps on " +
                     TodayText() + "\r\n");
         d.Write("noshow.lst", "");
       },
       1,
       {"calls of today: 2, 0 of them hidden by the hide list, before the scan stopped (see the "
        "last line)",
        "result: a run would fail: activity log \"ACTIVITY.001\" line 21: today's header has no "
        "\"[\" after the "
        "caller's name"}},
      // Code page 437 is decoded as the statistics decode it (9Bh is a
      // cent sign there); only control bytes are escaped.
      {"a BBS name that would clear the screen",
       [](const TempDir& d) {
         // The ESC byte must come out as the four characters \x1B, so that the terminal shows the
         // sequence instead of obeying it. Byte 9B becomes the cent sign, C2 A2 in UTF-8.
         d.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Gull\x1b[2Jmere\x9b"));
         d.Write("noshow.lst", "");
       },
       0,
       {"BBS name: \"Gull\\x1B[2Jmere\xC2\xA2\"",
        "result: a run would write the bulletin with 2 calls"}},
      {"a board's text in code page 437",
       [](const TempDir& d) {
         // Byte 82h is e acute in code page 437, C3 A9 in UTF-8. The space after it also ends the
         // C++ hex escape, which would otherwise take in a following hex digit.
         d.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Caf\x82 Gullmere"));
         // The report raises "Ren" to "REN" but leaves the e acute in lower case: C3 A9 and not C3
         // 89.
         d.Write("noshow.lst", "Ren\x82\r\n");
       },
       0,
       {"BBS name: \"Caf\xC3\xA9 Gullmere\"",
        "hide list: @/noshow.lst, hides callers whose name starts with \"REN\xC3\xA9\" in any case",
        "result: a run would write the bulletin with 2 calls"}},
      {"a configuration cut short",
       [](const TempDir& d) { d.Write("vespholo.cfg", "----RESERVED---\r\nHELLO1.BBS\r\n"); },
       1,
       {"configuration file: @/vespholo.cfg, cannot be read (see the last line)",
        "today: " + TodayText() + " by this machine's clock, time zone *",
        "result: a run would fail: configuration file \"vespholo.cfg\" has fewer than four items "
        "(reserved line, bulletin path, activity-log path, BBS name); run \"vespholo setup\" to "
        "write one"}},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    // The report names directories by their resolved path, so a temporary directory reached
    // through a link must be resolved too before the lines are compared.
    const std::string where = std::filesystem::canonical(dir.path()).string();
    dir.Write("ACTIVITY.001", today_log);
    dir.Write("vespholo.cfg", config);
    c.board(dir);
    // Taken after the board is complete and before the check. It serves twice: the check must
    // leave it equal, and the run must change it only where the verdict says so.
    const std::map<std::string, std::string> before = Snapshot(dir.path());
    // On a UTF-8 terminal, where the board's text is shown decoded.
    const BinaryResult check =
        RunVespholo({"--check", "vespholo.cfg"}, dir.path(), {{"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(check.status, c.status) << c.name << "\n" << check.out;
    EXPECT_EQ(check.err, "") << c.name;
    // Has to stand before the run below, whose own writing would otherwise be blamed on the check.
    EXPECT_EQ(Snapshot(dir.path()), before) << c.name << ": the check changed the board";
    const std::vector<std::string> lines = LinesOf(check.out);
    // Where the search for the next expected line begins. Report lines between two expected ones
    // are passed over, but an expected line that stands earlier than the one before it is not
    // found.
    std::size_t next = 0;
    // A copy of the expected line, since the "@" and the "*" are edited out of it below.
    for (std::string line : c.lines) {
      // Puts the directory in place of each "@". The search starts from the front every time, so
      // it ends only if the directory's own path holds no "@".
      for (std::size_t p; (p = line.find('@')) != std::string::npos;) {
        line.replace(p, 1, where);
      }
      // Used where the rest of a line depends on the machine, as with the time zone's name.
      const bool prefix = line.ends_with('*');
      if (prefix) {
        line.pop_back();
      }
      const auto found = std::find_if(
          lines.begin() + static_cast<long>(next), lines.end(),
          [&](const std::string& got) { return prefix ? got.starts_with(line) : got == line; });
      // Does not stop the case: the place of the last match is kept, and the remaining lines are
      // still looked for from there.
      EXPECT_NE(found, lines.end()) << c.name << ": no line\n" << line << "\nin\n" << check.out;
      if (found != lines.end()) {
        next = static_cast<std::size_t>(found - lines.begin());
      }
    }
    // Searched for in the whole report, not only after the last match. "bulletin: " with its colon
    // does not match the "bulletin path: " line.
    for (const std::string& start : c.absent) {
      EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                               [&](const std::string& got) { return got.starts_with(start); }))
          << c.name << ": a line starts with \"" << start << "\"\n"
          << check.out;
    }
    // What a run on the same files then does.
    ASSERT_FALSE(lines.empty()) << c.name;
    // The verdict is the report's last line, which other lines refer to as "the last line". Taking
    // it from an empty list would be undefined, hence the assertion before it.
    const std::string& verdict = lines.back();
    const BinaryResult run = RunVespholo({"vespholo.cfg"}, dir.path());
    EXPECT_EQ(run.status, check.status) << c.name << ": " << run.err;
    const std::string kFail = "result: a run would fail: ";
    if (verdict.starts_with(kFail)) {
      // The reason in the verdict must be, word for word, what the run prints on standard error:
      // the "result: a run would fail: " start is cut off and the program's own "vespholo: " put
      // before it.
      EXPECT_EQ(run.err, "vespholo: " + verdict.substr(kFail.size()) + "\n") << c.name;
    } else {
      EXPECT_EQ(run.err, "") << c.name;
      const bool writes = verdict.starts_with("result: a run would write the bulletin");
      // Checks both directions: a promised bulletin must change the directory, and a run with no
      // calls to show must leave every file as it was.
      EXPECT_EQ(Snapshot(dir.path()) != before, writes) << c.name << ": " << verdict;
    }
  }
}

// The calendar date `hours_east` of UTC at this moment, by the standard
// library's calendar rather than the C library's local time the program
// uses.
std::string DateAtOffset(int hours_east) {
  // Shifts the clock by the offset and cuts it down to whole days, which gives the zone's date. At
  // 12:00 UTC on March 1, 14 hours east is 02:00 on March 2; 11 hours west is 01:00 on March 1.
  const auto day = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now() +
                                                         std::chrono::hours(hours_east));
  const std::chrono::year_month_day date{day};
  char text[16];
  // Month, day and year in two digits each, the log's form of a date: 8 characters and the closing
  // zero, within the 16. The year 2031 gives 31.
  std::snprintf(text, sizeof text, "%02u/%02u/%02d", unsigned{date.month()}, unsigned{date.day()},
                static_cast<int>(date.year()) % 100);
  return text;
}

// Where the state is, and where the next run starts reading the log: the
// whole log before any run kept a state, where today began after one.
TEST(CheckTest, SaysWhereTheStateIsAndWhereTheNextRunStarts) {
  TempDir dir;
  // A directory apart from the board's, empty at first, so that no state from elsewhere can alter
  // the lines.
  TempDir home;
  const std::string log = TwoCallLog(TodayText(), DaysAgoText(1));
  dir.Write("ACTIVITY.001", log);
  dir.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
  dir.Write("noshow.lst", "");
  // Given to the checks and to the run alike; otherwise the second check would look for the state
  // in another place than the run put it.
  const std::map<std::string, std::string> env = {{"XDG_STATE_HOME", home.path()}};
  // Runs a fresh check at each call, so the same question can be asked before and after the run.
  // The "state: " lines stay in the report's order.
  const auto state_lines = [&] {
    const BinaryResult check = RunVespholo({"--check", "vespholo.cfg"}, dir.path(), env);
    EXPECT_EQ(check.status, 0) << check.err;
    std::vector<std::string> lines = LinesOf(check.out);
    std::erase_if(lines, [](const std::string& line) { return !line.starts_with("state: "); });
    return lines;
  };
  EXPECT_EQ(
      state_lines(),
      (std::vector<std::string>{
          "state: " + home / "vespholo" +
              " (from $XDG_STATE_HOME), it does not exist yet; the first run makes it",
          "state: the next run reads ACTIVITY.001 whole: no run has kept a state of it yet"}));
  EXPECT_FALSE(Exists(home / "vespholo"));  // the check makes nothing
  // Makes the state that the second check reports. Asserted, since the lines expected below mean
  // nothing after a failed run.
  ASSERT_EQ(RunVespholo({"vespholo.cfg"}, dir.path(), env).status, 0);
  // Today's first header: after its separator line.
  const std::size_t header = log.rfind("\r\n", log.find(" " + TodayText() + "\r\n")) + 2;
  const long line = 1 + std::count(log.begin(), log.begin() + static_cast<long>(header), '\r');
  EXPECT_EQ(
      state_lines(),
      (std::vector<std::string>{
          "state: " + home / "vespholo" + " (from $XDG_STATE_HOME), this user may write in it",
          "state: the next run reads ACTIVITY.001 from byte " + std::to_string(header) + " (line " +
              std::to_string(line) + "), where " + TodayText() + " began"}));
}

// Today is the date of the machine's clock in the zone TZ names: the zones
// at the ends of the day (UTC+14 and UTC-11 all year) disagree on it for
// most of the day.
TEST(CheckTest, TodayIsTheDateOfTheClockInTheTimeZone) {
  TempDir dir;
  dir.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
  // An empty log will do, as only the "today: " line is looked at here; neither the status nor the
  // verdict is.
  dir.Write("ACTIVITY.001", "");
  // The offsets lie 25 hours apart, so the two zones never share a date. A program that ignored TZ
  // would name one date for both and miss at least one of them.
  const struct {
    std::string zone;
    int hours_east;
  } kZones[] = {{"Pacific/Kiritimati", 14}, {"Pacific/Pago_Pago", -11}};
  for (const auto& z : kZones) {
    // Without the zone's data the C library cannot apply the name in TZ, and the date would prove
    // nothing. The skip ends the whole test, not just this zone.
    if (!Exists("/usr/share/zoneinfo/" + z.zone)) {
      GTEST_SKIP() << "no time zone data (Debian's tzdata)";
    }
    // The date is taken on both sides of the check, and either one is accepted below, as the
    // zone's midnight may fall while the program runs.
    const std::string before = DateAtOffset(z.hours_east);
    const BinaryResult check =
        RunVespholo({"--check", "vespholo.cfg"}, dir.path(), {{"TZ", z.zone}});
    const std::string after = DateAtOffset(z.hours_east);  // the same unless midnight came
    // With no such line, the whole output takes its place, so the expectations below fail with the
    // report in their message.
    const std::string today = [&] {
      for (const std::string& line : LinesOf(check.out)) {
        if (line.starts_with("today: ")) {
          return line;
        }
      }
      return std::string("(no today line)\n") + check.out;
    }();
    const auto dated = [&](const std::string& date) {
      return today.starts_with("today: " + date + " by this machine's clock");
    };
    EXPECT_TRUE(dated(before) || dated(after)) << z.zone << ": " << today << ", not " << before;
    EXPECT_TRUE(today.ends_with("(TZ=" + z.zone + "); the board's clock must agree")) << today;
  }
}

// With no file name the report still ends in a verdict on standard output, while the pointer to
// the help goes to standard error. The boards in the table above, which do name a file, must leave
// standard error empty.
TEST(CheckTest, WithoutAConfigurationItSaysHowToGetHelp) {
  TempDir dir;
  const BinaryResult check = RunVespholo({"--check"}, dir.path());
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(LinesOf(check.out).back(),
            "result: a run would fail: cannot open configuration file \"\": no file name given");
  EXPECT_EQ(check.err, "Try 'vespholo --help'.\n");
}

}  // namespace
}  // namespace vh::testing
