// The scan skims whole lines inside the reader's blocks; these tests hold it
// to what reading the log one line at a time gives (a reader with blocks of
// one byte never has a whole line in its block, so it never skims).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/scanner.h"
#include "platform/files/reading/text_reader.h"
#include "platform/system/clock.h"
#include "platform/text/run_error.h"
#include "support/sample_log.h"

namespace vh::board {
namespace {

const system::Date kToday{1993, 12, 3};

// Today's date, and from the given ask on the next day (a run across
// midnight), counting the asks.
class CountingClock : public system::Clock {
 public:
  explicit CountingClock(int midnight_at_ask = 0) : midnight_at_ask_(midnight_at_ask) {}
  system::Date Today() const override {
    ++asks_;
    return midnight_at_ask_ > 0 && asks_ >= midnight_at_ask_ ? system::Date{1993, 12, 4} : kToday;
  }
  int asks() const { return asks_; }

 private:
  int midnight_at_ask_;
  mutable int asks_ = 0;
};

// Everything a scan shows: the calls, the flag, the clock's asks, the error.
std::string Outcome(const std::string& log, std::size_t block_size, int midnight_at_ask = 0) {
  files::TextReader reader(std::make_unique<files::MemorySource>(log), block_size);
  HideList hide = HideList::FromBytes("HIDDEN\r\n");
  CountingClock clock(midnight_at_ask);
  std::string out;
  ScanSummary summary;
  try {
    summary = ScanActivityLog(reader, clock, hide, [&](const CallRecord& r) {
      out += r.name + "|" + r.location + "|" + r.speed + "|" + r.on_time + "|" + r.off_time + "|" +
             r.how_ended + "|" + r.minutes + "|" + std::to_string(r.uploads) + "/" +
             std::to_string(r.downloads) + "/" + std::to_string(r.messages) + "/" +
             std::to_string(r.new_users) + "\n";
    });
  } catch (const RunError& error) {
    out += "error " + std::to_string(static_cast<int>(error.kind())) + ": " + error.what() + "\n";
  }
  return out + "hidden " + std::to_string(summary.hidden) + ", on line " +
         std::to_string(summary.call_on_line) + ", asks " + std::to_string(clock.asks());
}

const std::string kSep(40, '-');
const std::string kCall =
    "14:22 JOHN SMITH [3] x ANYTOWN, FL at 2400 bps on @TODAY@\r\n"
    "14:25 UPLOADED FOO.ZIP\r\n"
    "14:40 Signed off NORMALLY. Time Logged: 18 with 42 left\r\n"
    "14:40 READY FOR CALLS\r\n";
const std::string kOld =
    "09:00 OLD TIMER [9] x SPRINGFIELD, IL at 9600 bps on @YESTERDAY@\r\n"
    "09:05 Batch download of BAR.ZIP\r\n"
    "09:10 Off by DROPPING CARRIER. Time Logged: 10 with 50 left\r\n"
    "09:10 READY FOR CALLS\r\n";

std::string Dated(const std::string& text) {
  return testing::DateLog(text, kToday);
}

struct Case {
  const char* what;
  std::string log;
};

std::vector<Case> TrickyLogs() {
  const std::string sep = kSep + "\r\n";
  return {
      {"plain records of two days", Dated(sep + kOld + sep + kOld + sep + kCall + sep + kCall)},
      {"a NUL inside a separator",
       Dated(sep + kOld + std::string(20, '-') + '\0' + std::string(20, '-') + "\r\n" + kCall)},
      {"a NUL inside READY FOR CALLS and inside today's date",
       Dated(sep + "09:00 OLD [9] x A at 2400 bps on @YESTERDAY@\r\n09:10 READY FOR\0 CALLS\r\n" +
             sep + "14:22 JOHN [3] x ANYTOWN at 2400 bps on 12/0\0003/93\r\n" +
             "14:40 Signed off NORMALLY. Time Logged: 18 with 42 left\r\n")},
      {"a Ctrl-Z while looking for a record ends the log",
       Dated(sep + kCall + "junk\r\n\x1A" + sep + kCall)},
      {"a Ctrl-Z inside a separator",
       Dated(sep + kCall + std::string(20, '-') + "\x1A" + kSep + "\r\n" + kCall)},
      {"READY FOR CALLS and today's date in one line: a new record is looked for",
       Dated(sep + "00:01 READY FOR CALLS on @TODAY@\r\n" + kCall + sep + kCall)},
      {"an event line ending in today's date after yesterday's header",
       Dated(sep + "09:00 OLD TIMER [9] x SPRINGFIELD, IL at 9600 bps on @YESTERDAY@\r\n" +
             "09:02 NEW [1] x THERE at 1200 bps on @TODAY@\r\n" +
             "09:10 Signed off NORMALLY. Time Logged: 10 with 50 left\r\n")},
      {"LFs as data: a CR after them does not end the line",
       Dated(sep + kOld + "a\n\rREADY FOR CALLS\n\r" + sep + "x\n" + kCall + sep +
             "14:22 JANE [3] x TOWN at 2400 bps on \n\r@TODAY@\r\n" + kCall + "\n" + sep + kCall)},
      {"LFs as data right after the separator and READY FOR CALLS: their CRs end no line",
       Dated(sep + kOld + kSep + "\n\r14:22 A [3] x B at 2400 bps on @TODAY@\r\n" + kOld + sep +
             "09:00 OLD [9] x A at 2400 bps on @YESTERDAY@\r\n09:10 READY FOR CALLS\n\r" + kSep +
             "\r\n" + kCall)},
      {"a long run of hyphens and a separator after text on its line",
       Dated(std::string(90, '-') + "\r\n" + kCall + "x " + kSep + "\r\n" + kCall)},
      {"lone CRs, empty lines and LF CR line ends",
       Dated("\r\r\n\r\n" + kSep + "\r" + kOld + "\r\n\r\n" + kSep + "\n\r" + kCall + "\r\r" + sep +
             "\n" + kCall)},
      {"a hidden caller and a dated line that is no date",
       Dated(sep + "14:00 HIDDEN ONE [1] x X at 2400 bps on @TODAY@\r\n" + kCall + sep +
             "14:01 99/99/99\r\n1a/03/93\r\n" + kCall)},
      {"a malformed header of today after many lines names its line",
       Dated(sep + kOld + sep + kOld + sep + kOld + sep + "14:22 NO BRACKET x on @TODAY@\r\n")},
      {"a call still on line at the end, its header the last line without CR",
       Dated(sep + kCall + sep + kOld + sep + "14:50 LAST [3] x TOWN at 2400 bps on @TODAY@")},
  };
}

TEST(ScannerSkimTest, EveryBlockSizeScansLikeOneLineAtATime) {
  for (const Case& c : TrickyLogs()) {
    const std::string expected = Outcome(c.log, 1);
    for (std::size_t block = 2; block <= c.log.size() + 1; ++block) {
      ASSERT_EQ(Outcome(c.log, block), expected) << c.what << ", blocks of " << block;
    }
    EXPECT_EQ(Outcome(c.log, files::TextReader::kDefaultBlockSize), expected) << c.what;
  }
}

TEST(ScannerSkimTest, MidnightDuringTheScanIsAskedOfTheClockPerHeader) {
  // Each header candidate asks the clock once, skimmed or not.
  const std::string log = Dated(kSep + "\r\n" + kOld + kSep + "\r\n" + kCall + kSep + "\r\n" +
                                "15:00 LATE [3] x TOWN at 2400 bps on 12/04/93\r\n" +
                                "15:10 Signed off NORMALLY. Time Logged: 10 with 50 left\r\n");
  for (int midnight : {1, 2, 3}) {
    const std::string expected = Outcome(log, 1, midnight);
    EXPECT_EQ(Outcome(log, files::TextReader::kDefaultBlockSize, midnight), expected) << midnight;
    EXPECT_EQ(Outcome(log, 7, midnight), expected) << midnight;
  }
}

TEST(ScannerSkimTest, GeneratedLogScansLikeOneLineAtATime) {
  // Many days of made-up records, today's at the end: the shapes of a real
  // board's log.
  const std::string log = testing::GeneratedLog(
      VESPHOLO_MAKELOG, "--size 2M --seed 7 --today " + system::DateText(kToday));
  ASSERT_GT(log.size(), 2000000u);
  const std::string expected = Outcome(log, 1);
  EXPECT_GT(expected.size(), 20 * 40u) << expected;  // at least 20 calls of today
  for (std::size_t block : {4093ul, 65536ul, files::TextReader::kDefaultBlockSize}) {
    EXPECT_EQ(Outcome(log, block), expected) << "blocks of " << block;
  }
}

}  // namespace
}  // namespace vh::board
