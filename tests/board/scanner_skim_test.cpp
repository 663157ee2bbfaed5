// The scan skims whole lines inside the reader's blocks; these tests hold it
// to what reading the log one line at a time gives (a reader with blocks of
// one byte never has a whole line in its block, so it never skims).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/scanner.h"
#include "platform/failure/run_error.h"
#include "platform/files/reading/text_reader.h"
#include "platform/system/clock.h"
#include "support/sample_log.h"
#include "support/tricky_logs.h"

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

using testing::Case;
using testing::TrickyLogs;

const std::string kSep(40, '-');
const std::string kCall = testing::kTrickyCall;
const std::string kOld = testing::kTrickyOld;

std::string Dated(const std::string& text) {
  return testing::DateLog(text, kToday);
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
  for (std::size_t block :
       {std::size_t{4093}, std::size_t{65536}, files::TextReader::kDefaultBlockSize}) {
    EXPECT_EQ(Outcome(log, block), expected) << "blocks of " << block;
  }
}

}  // namespace
}  // namespace vh::board
