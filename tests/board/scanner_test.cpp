/*
 * Runs small made-up activity logs through ScanActivityLog and compares the reported calls, the
 * summary or the error with what is expected. Log turns a list of lines into a dated log, Scan
 * reads it from memory with a clock and a hide list, and Show flattens each reported call into one
 * string, so that a whole result compares as a vector of strings. The dates in most logs are made
 * from kToday, which the fixed clock also returns, so the two must stay the same day. The
 * malformed-record test calls the scanner directly, because it needs the exception and the handler
 * that Scan does not offer.
 */
#include "board/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/failure/run_error.h"
#include "platform/files/reading/text_reader.h"
#include "platform/system/clock.h"
#include "support/sample_log.h"

namespace vh::board {
namespace {

const system::Date kToday{1993, 12, 3};  // the log writes it 12/03/93
// The separator line between records. The scanner takes a header only after one of these, so a
// case that leaves it out expects its call to be ignored.
const std::string kSep(40, '-');

// A log made of lines, each ended by CR LF, with @TODAY@ and @YESTERDAY@.
std::string Log(const std::vector<std::string>& lines) {
  std::string log;
  for (const auto& line : lines) {
    // The last line gets its ending too, and an empty list gives an empty log.
    log += line + "\r\n";
  }
  return testing::DateLog(log, kToday);
}

// One call as name|location|speed|on|off|how|minutes|up/down/msg/new.
std::string Show(const CallRecord& r) {
  // The counts are turned into int so that they print as plain whole numbers, as in 2/1/1/0.
  auto n = [](str::Single v) { return std::to_string(static_cast<int>(v)); };
  // The text fields go in unchanged, so a trailing blank or an empty field stays visible between
  // the bars: "ODD |TOWN||09:00" has a blank after the name and no speed.
  return r.name + "|" + r.location + "|" + r.speed + "|" + r.on_time + "|" + r.off_time + "|" +
         r.how_ended + "|" + r.minutes + "|" + n(r.uploads) + "/" + n(r.downloads) + "/" +
         n(r.messages) + "/" + n(r.new_users);
}

// What one scan gave: the calls as Show writes them, in the order the scanner reported them, and
// the summary it returned at the end.
struct ScanResult {
  std::vector<std::string> calls;
  ScanSummary summary;
};

// The default hide entry begins no caller's name in these logs, so nobody is hidden unless a test
// asks for it.
ScanResult Scan(const std::string& log,
                const system::Clock& clock,
                std::string_view hide_entry = "NOBODY AT ALL") {
  files::TextReader reader(std::make_unique<files::MemorySource>(log), 64);
  // The entry is given as the bytes of a hide list file with one line, so the parsing of that file
  // is exercised too.
  HideList hide = HideList::FromBytes(std::string(hide_entry) + "\r\n");
  ScanResult result;
  // The callback fills result.calls while the scan runs, and the summary is stored when it
  // returns. An exception passes straight through, and the calls gathered so far are lost with
  // result.
  result.summary = ScanActivityLog(reader, clock, hide,
                                   [&](const CallRecord& r) { result.calls.push_back(Show(r)); });
  return result;
}

// Chosen when the second argument is text or left out. The temporary clock lives until the inner
// call has returned, so the reference to it holds for the whole scan.
ScanResult Scan(const std::string& log, std::string_view hide_entry = "NOBODY AT ALL") {
  return Scan(log, system::FixedClock(kToday), hide_entry);
}

// Reads back as "JOHN SMITH |ANYTOWN, FL|2400|14:22": the blank before the [ belongs to the name,
// and the number in brackets is not part of what Show prints.
const std::string kJohn = "14:22 JOHN SMITH [3] x ANYTOWN, FL at 2400 bps on @TODAY@";
// Gives the off time 14:40, the ending N and 18 minutes. Many records share it whatever their
// log-on time, so an expected call may well end before it began; the scanner does not compare the
// two times.
const std::string kSignOff = "14:40 Signed off NORMALLY. Time Logged: 18 with 42 left";

// The cuts are made at the last match, not the first. In "AT HOME at 9600 bps at 300 bps" the last
// " at " ends the location, leaving "AT HOME at 9600 bps" and the speed 300; "7 with with 53 left"
// gives the minutes "7 with". A record ends at its sign-off, so an UPLOADED line after it adds
// nothing to the counts.
TEST(ScannerTest, RecordsOfToday) {
  // The lines go through Log, so the cases write dates as placeholders and leave out line endings.
  // The expected calls stand in the order of the log.
  struct Case {
    const char* what;
    std::vector<std::string> log;
    std::vector<std::string> calls;
  } const kCases[] = {
      {"the header example: trailing blank in the name, location after ] x",
       {kSep, kJohn, kSignOff},
       {"JOHN SMITH |ANYTOWN, FL|2400|14:22|14:40|N|18|0/0/0/0"}},
      {"14400 bps keeps all five digits",
       {kSep, "09:00 FAST ONE [2] x BIG CITY at 14400 bps on @TODAY@", kSignOff},
       {"FAST ONE |BIG CITY|14400|09:00|14:40|N|18|0/0/0/0"}},
      {"300 bps; the speed is the word right before the last bps",
       {kSep, "09:00 SLOW [2] x AT HOME at 9600 bps at 300 bps on @TODAY@", kSignOff},
       {"SLOW |AT HOME at 9600 bps|300|09:00|14:40|N|18|0/0/0/0"}},
      {"a blank right before bps gives an empty speed",
       {kSep, "09:00 ODD [2] x TOWN at  bps on @TODAY@", kSignOff},
       {"ODD |TOWN||09:00|14:40|N|18|0/0/0/0"}},
      {"a local call",
       {kSep, "11:02 SYSOP [1] x HOME locally on @TODAY@", kSignOff},
       {"SYSOP |HOME locally|LOCAL|11:02|14:40|N|18|0/0/0/0"}},
      {"a local call: the location up to the last on",
       {kSep, "11:02 SYSOP [1] x Logged on locally on @TODAY@", kSignOff},
       {"SYSOP |Logged on locally|LOCAL|11:02|14:40|N|18|0/0/0/0"}},
      {"only the word locally, in lower case, makes a call local",
       {kSep, "09:00 AMY [2] x the local BBS at 2400 bps on @TODAY@", kSignOff, kSep,
        "09:01 BEN [2] x LOCALLY GROWN at 9600 bps on @TODAY@", kSignOff},
       {"AMY |the local BBS|2400|09:00|14:40|N|18|0/0/0/0",
        "BEN |LOCALLY GROWN|9600|09:01|14:40|N|18|0/0/0/0"}},
      {"locally in the caller's name is no local call",
       {kSep, "09:00 CALLS locally [2] x TOWN at 2400 bps on @TODAY@", kSignOff},
       {"CALLS locally |TOWN|2400|09:00|14:40|N|18|0/0/0/0"}},
      {"the last [ and ] count; a name may hold brackets",
       {kSep, "09:00 BOB [THE] BUILDER [7] x BEDROCK at 2400 bps on @TODAY@", kSignOff},
       {"BOB [THE] BUILDER |BEDROCK|2400|09:00|14:40|N|18|0/0/0/0"}},
      {"uploads, downloads and messages; download beats UPLOADED on one line",
       {kSep, kJohn, "14:25 UPLOADED FOO.ZIP", "14:26 UPLOADED BAR.ZIP",
        "14:27 UPLOADED then download of BAZ.ZIP", "14:28 1 message left in MAIN",
        "14:29 Read 3 messages", kSignOff},
       {"JOHN SMITH |ANYTOWN, FL|2400|14:22|14:40|N|18|2/1/1/0"}},
      {"a message line is only a message, even with a sign-off in it",
       {kSep, kJohn, "14:30 1 message left in Signed off NORMALLY. ", kSignOff},
       {"JOHN SMITH |ANYTOWN, FL|2400|14:22|14:40|N|18|0/0/1/0"}},
      {"a new user and a sign-off on one line",
       {kSep, kJohn, "14:31 New user added Signed off NORMALLY. Time Logged: 5 with 55 left",
        "14:32 UPLOADED AFTER.ZIP"},
       {"JOHN SMITH |ANYTOWN, FL|2400|14:22|14:31|N|5|0/0/0/1"}},
      {"a dropped carrier",
       {kSep, kJohn, "15:00 Off by DROPPING CARRIER. Time Logged: 125 with 0 left"},
       {"JOHN SMITH |ANYTOWN, FL|2400|14:22|15:00|C|125|0/0/0/0"}},
      {"the minutes end at the last with",
       {kSep, kJohn, "14:40 Signed off NORMALLY. Time Logged: 7 with with 53 left"},
       {"JOHN SMITH |ANYTOWN, FL|2400|14:22|14:40|N|7 with|0/0/0/0"}},
      {"yesterday's record is skipped",
       {kSep, "23:50 LATE [4] x TOWN at 2400 bps on @YESTERDAY@", "23:51 UPLOADED A.ZIP",
        "23:59 Signed off NORMALLY. Time Logged: 9 with 1 left", "23:59 READY FOR CALLS", kSep,
        kJohn, kSignOff},
       {"JOHN SMITH |ANYTOWN, FL|2400|14:22|14:40|N|18|0/0/0/0"}},
      {"after yesterday's header an event line ending with today's date is a header",
       {kSep, "23:50 LATE [4] x TOWN at 2400 bps on @YESTERDAY@",
        "00:01 NEW DAY [0] x EVENT at 0000 bps on @TODAY@", "00:02 UPLOADED X.ZIP", kSignOff},
       {"NEW DAY |EVENT|0000|00:01|14:40|N|18|1/0/0/0"}},
      {"counts start afresh with each record",
       {kSep, kJohn, "14:25 UPLOADED FOO.ZIP", "14:31 New user added", kSignOff, kSep,
        "16:00 JANE DOE [5] x OTHERTOWN at 9600 bps on @TODAY@",
        "16:05 Off by DROPPING CARRIER. Time Logged: 5 with 55 left"},
       {"JOHN SMITH |ANYTOWN, FL|2400|14:22|14:40|N|18|1/0/0/1",
        "JANE DOE |OTHERTOWN|9600|16:00|16:05|C|5|0/0/0/0"}},
      {"the log ends inside a record: the calls before it stay, it is dropped",
       {kSep, kJohn, kSignOff, kSep, "16:00 JANE DOE [5] x OTHERTOWN at 9600 bps on @TODAY@",
        "16:01 UPLOADED X.ZIP"},
       {"JOHN SMITH |ANYTOWN, FL|2400|14:22|14:40|N|18|0/0/0/0"}},
  };
  // Each case gets its own reader and hide list, so nothing carries over. A mismatch does not stop
  // the loop, and the case's text tells which one failed.
  for (const auto& c : kCases) {
    const ScanResult result = Scan(Log(c.log));
    EXPECT_EQ(result.calls, c.calls) << c.what;
  }
}

// Covers the reasons for reporting no call: no record of today that counts, a hidden caller, or a
// caller still on line. Hiding comes first: a hidden caller whose record never ends raises the
// hidden count to 1 and leaves call_on_line false.
TEST(ScannerTest, NoCallHiddenOrOnLine) {
  struct Case {
    const char* what;
    std::vector<std::string> log;
    const char* hide_entry;
    long hidden;
    // True when the log ends inside a record of today whose caller is not hidden; such a call is
    // not reported through the callback.
    bool call_on_line;
  } const kCases[] = {
      {"an empty log", {}, "NOBODY", 0, false},
      {"only yesterday's calls",
       {kSep, "23:50 LATE [4] x TOWN at 2400 bps on @YESTERDAY@", kSignOff},
       "NOBODY",
       0,
       false},
      {"READY FOR CALLS before the header: the header needs a new separator",
       {kSep, "00:10 READY FOR CALLS", kJohn, kSignOff},
       "NOBODY",
       0,
       false},
      {"a header of today without a separator before it",
       {"00:10 READY FOR CALLS", kJohn, kSignOff},
       "NOBODY",
       0,
       false},
      {"the caller is hidden by a prefix in another case",
       {kSep, kJohn, kSignOff},
       "john sm",
       1,
       false},
      {"a hidden caller still on line", {kSep, kJohn, "14:25 UPLOADED A.ZIP"}, "john sm", 1, false},
      {"the lone call of the day is still on line",
       {kSep, kJohn, "14:25 UPLOADED A.ZIP"},
       "NOBODY",
       0,
       true},
  };
  for (const auto& c : kCases) {
    // The entry is passed as written, so "john sm" has to match "JOHN SMITH" both as a prefix and
    // in another case.
    const ScanResult result = Scan(Log(c.log), c.hide_entry);
    EXPECT_TRUE(result.calls.empty()) << c.what;
    EXPECT_EQ(result.summary.hidden, c.hidden) << c.what;
    EXPECT_EQ(result.summary.call_on_line, c.call_on_line) << c.what;
  }
}

// The prefix "john sm" takes out both JOHN SMITH and JOHN SMALL but not JOE SMITH. The expected
// 0/0/0/0 also shows that the upload in the hidden record is not counted for the next caller.
TEST(ScannerTest, HiddenCallerDropsOnlyTheirRecords) {
  const ScanResult result =
      Scan(Log({kSep, kJohn, "14:25 UPLOADED A.ZIP", kSignOff, kSep,
                "15:00 JOHN SMALL [8] x ELSEWHERE at 2400 bps on @TODAY@", kSignOff, kSep,
                "16:00 JOE SMITH [9] x THERE at 2400 bps on @TODAY@", kSignOff}),
           "john sm");
  EXPECT_EQ(result.calls,
            std::vector<std::string>{"JOE SMITH |THERE|2400|16:00|14:40|N|18|0/0/0/0"});
}

// Each bad log is scanned twice: first without a handler, where the bad record ends the scan with
// a RunError, then over a window of days with a handler, where the scan goes on.
TEST(ScannerTest, MalformedRecordOfTodayIsARunError) {
  const std::string kNoBracket = "today's header has no \"[\" after the caller's name";
  struct Case {
    const char* what;
    std::vector<std::string> log;
    std::string cause;
  } const kCases[] = {
      {"no [ after a completed call",
       {kSep, kJohn, kSignOff, kSep, "14:50 JOHN SMITH x ANYTOWN at 2400 bps on @TODAY@"},
       "activity log line 5: " + kNoBracket},
      {"an event line ending with today's date taken as a header",
       {kSep, "23:50 LATE [4] x TOWN at 2400 bps on @YESTERDAY@",
        "23:55 Viewed bulletin list of @TODAY@"},
       "activity log line 3: " + kNoBracket},
      {"no at",
       {kSep, "14:22 JOHN SMITH [3] x ANYTOWN with 2400 bps on @TODAY@"},
       "activity log line 2: today's header has no \" at \" after the location"},
      {"no bps",
       {kSep, "14:22 JOHN SMITH [3] x ANYTOWN at 2400 baud on @TODAY@"},
       "activity log line 2: today's header has no \" bps \""},
      {"local without on",
       {kSep, "14:22 SYSOP [1] x HOME locally at @TODAY@"},
       "activity log line 2: today's header of a local call has no \" on \""},
      {"sign-off without with",
       {kSep, kJohn, "14:40 Signed off NORMALLY. Time Logged: 18 minutes"},
       "activity log line 3: the sign-off line has no \" with \" after the minutes"},
  };
  for (const auto& c : kCases) {
    const std::string log = Log(c.log);
    files::TextReader reader(std::make_unique<files::MemorySource>(log));
    HideList hide = HideList::FromBytes("NOBODY\r\n");
    try {
      ScanActivityLog(reader, system::FixedClock(kToday), hide, [](const CallRecord&) {});
      // Reached only when nothing was thrown. It records the failure and lets the second scan of
      // the same case run.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kBadCut) << c.what;
      // The cause is a std::string, so this compares the text and not two pointers.
      EXPECT_EQ(e.what(), c.cause) << c.what;
    }
    // Scanning a window of days with a handler, the record is left out,
    // said of "the header", and the calls after it are read.
    std::vector<std::string> lines = c.log;
    // A separator and a complete good record follow the bad one, to show that the scanner finds
    // its way back to the next header.
    lines.insert(lines.end(), {kSep, kJohn, kSignOff});
    const std::string longer = Log(lines);
    files::TextReader window_reader(std::make_unique<files::MemorySource>(longer));
    ScanDays window = ScanDays::Window({kToday});
    std::vector<std::string> malformed;
    std::vector<int> days;
    // Only the number of calls is checked below; the day values are gathered just to be counted.
    ScanActivityLog(
        window_reader, window, hide, [&](const CallRecord& call) { days.push_back(call.day); },
        [&](const MalformedRecord& record) {
          // Builds the same form as the exception's text from the record's line and cause, so one
          // expected string serves both scans.
          malformed.push_back("activity log line " + std::to_string(record.line) + ": " +
                              record.cause);
        });
    std::string cause = c.cause;
    if (const auto at = cause.find("today's header"); at != std::string::npos) {
      // 14 is the length of "today's header". A cause about the sign-off line lacks those words
      // and stays as it is.
      cause.replace(at, 14, "the header");
    }
    EXPECT_EQ(malformed, std::vector<std::string>{cause}) << c.what;
    // The calls before the malformed record, and the one appended after it.
    EXPECT_EQ(days.size(), std::count(c.log.begin(), c.log.end(), kSignOff) + 1u) << c.what;
  }
}

// The date is asked of the clock for every header candidate, so a scan that
// runs past midnight takes the new day's calls.
class SteppingClock : public system::Clock {
 public:
  system::Date Today() const override {
    ++asks_;
    // The first question is answered with 3 December and later ones with 4 December, as if
    // midnight fell between the two headers.
    return asks_ == 1 ? system::Date{1993, 12, 3} : system::Date{1993, 12, 4};
  }
  int asks() const { return asks_; }

 private:
  // Mutable because Today is const but has to count its calls.
  mutable int asks_ = 0;
};

// The dates are written out here because the log spans two days that must match the clock's two
// answers. A scanner that asked only once would miss LARK, and one that asked about the first
// separator would use up the answer meant for OWL.
TEST(ScannerTest, AsksTheClockForEachDatedHeaderCandidate) {
  SteppingClock clock;
  const ScanResult result =
      Scan(kSep + "\r\n23:59 OWL [1] x NIGHT at 2400 bps on 12/03/93\r\n" + kSignOff + "\r\n" +
               kSep + "\r\n00:01 LARK [2] x DAWN at 2400 bps on 12/04/93\r\n" + kSignOff + "\r\n",
           clock);
  EXPECT_EQ(result.calls.size(), 2u);
  // The log has six lines, and only the two headers lead to a question.
  EXPECT_EQ(clock.asks(), 2);  // lines that cannot end in a date are not asked about
}

TEST(ScannerTest, SampleLogCalls) {
  const ScanResult result = Scan(testing::SampleLog(kToday), "nosy");
  // The @ codes and control bytes must come through the scanner unchanged. The last literal is
  // split after \x1b because the "c" that follows is a hex digit and would otherwise be read as
  // part of the escape.
  const std::vector<std::string> expected = {
      "JOHN SMITH |ANYTOWN, FL|2400|07:15|07:33|N|18|0/1/1/0",
      "ALEXANDRA KONSTANTINOPOULOS |NORTH LITTLE ROCK, AR|14400|08:30|10:35|C|125|10/0/0/1",
      "SYSOP |HOME locally|LOCAL|11:02|11:07|N|5|1/1/0/0",
      "MAX @PAUSE@ POWER |@CLS@CITY\x07\x1b"
      "c|300|11:20|11:21|N|1|0/0/1/0",
  };
  EXPECT_EQ(result.calls, expected);
  EXPECT_EQ(result.summary.hidden, 1);
  EXPECT_TRUE(result.summary.call_on_line);  // the late nighter
}

}  // namespace
}  // namespace vh::board
