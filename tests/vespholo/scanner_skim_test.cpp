// The scan skims whole lines inside the reader's blocks; these tests hold it
// to what reading the log one line at a time gives (a reader with blocks of
// one byte never has a whole line in its block, so it never skims).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/text_reader.h"
#include "platform/text/run_error.h"
#include "support/sample_log.h"
#include "vespholo/log_event_search.h"
#include "vespholo/scanner.h"

namespace vh::app {
namespace {

// The logs are dated from this one day: Dated fills them in for it, the generator gets it as
// --today, and CountingClock reports it until midnight. The 12/04/93 dates in CountingClock and in
// the midnight test are written out as the day after it, so they have to move along with it.
const dos::Date kToday{1993, 12, 3};

// Today's date, and from the given ask on the next day (a run across
// midnight), counting the asks.
class CountingClock : public dos::Clock {
 public:
  // With 0 the day never changes. With 2 the first ask gets the 3rd of December, and the second
  // and every later one the 4th.
  explicit CountingClock(int midnight_at_ask = 0) : midnight_at_ask_(midnight_at_ask) {}
  dos::Date Today() const override {
    // Counted before the comparison, so asks are numbered from 1 and a midnight_at_ask of 1 gives
    // the next day from the very first ask.
    ++asks_;
    return midnight_at_ask_ > 0 && asks_ >= midnight_at_ask_ ? dos::Date{1993, 12, 4} : kToday;
  }
  int asks() const { return asks_; }

 private:
  int midnight_at_ask_;
  mutable int asks_ = 0;
};

// Everything a scan shows: the calls, the flag, the clock's asks, the error.
std::string Outcome(const std::string& log, std::size_t block_size, int midnight_at_ask = 0) {
  // Reader, hide list and clock are made anew for each run, so no position or count carries over
  // and two outcomes can be compared as plain strings.
  dos::TextReader reader(std::make_unique<dos::MemorySource>(log), block_size);
  HideList hide = HideList::FromBytes("HIDDEN\r\n");
  CountingClock clock(midnight_at_ask);
  std::string out;
  // Keeps its initial values when the scan throws, because the assignment below is then never
  // reached. The calls reported before the error are still in out, so a failed scan is also
  // compared by how far it got.
  ScanSummary summary;
  try {
    summary =
        ScanActivityLog(reader, clock, hide, [&](const CallRecord& r) {
          out += r.name + "|" + r.location + "|" + r.speed + "|" + r.on_time + "|" + r.off_time +
                 "|" + r.how_ended + "|" + r.minutes + "|" + std::to_string(r.uploads) + "/" +
                 std::to_string(r.downloads) + "/" + std::to_string(r.messages) + "/" +
                 std::to_string(r.new_users) + "\n";
        });
  } catch (const RunError& error) {
    // The message is part of the outcome because it can name a line of the log: a skim that
    // miscounted the lines it passed over would differ here even with the same calls.
    out += "error " + std::to_string(static_cast<int>(error.kind())) + ": " + error.what() + "\n";
  }
  // The clock's asks are compared too, so a skim that asked more or less often than the
  // line-by-line scan fails even when the calls agree.
  return out + "hidden " + std::to_string(summary.hidden) + ", on line " +
         std::to_string(summary.call_on_line) + ", asks " + std::to_string(clock.asks());
}

// Has no line end of its own, so a case can follow it with CR LF, a lone CR, LF CR or other text.
const std::string kSep(40, '-');
const std::string kCall = "14:22 JOHN SMITH [3] x ANYTOWN, FL at 2400 bps on @TODAY@\r\n"
                          "14:25 UPLOADED FOO.ZIP\r\n"
                          "14:40 Signed off NORMALLY. Time Logged: 18 with 42 left\r\n"
                          "14:40 READY FOR CALLS\r\n";
const std::string kOld = "09:00 OLD TIMER [9] x SPRINGFIELD, IL at 9600 bps on @YESTERDAY@\r\n"
                         "09:05 Batch download of BAR.ZIP\r\n"
                         "09:10 Off by DROPPING CARRIER. Time Logged: 10 with 50 left\r\n"
                         "09:10 READY FOR CALLS\r\n";

// Bytes with CR, LF and NUL shown as \r, \n and \0, for failure messages.
std::string Printable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\0' ? "\\0" : std::string(1, c);
  }
  return out;
}

std::string Dated(const std::string& text) { return testing::DateLog(text, kToday); }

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
      {"a Ctrl-Z inside a separator", Dated(sep + kCall + std::string(20, '-') + "\x1A" + kSep +
                                            "\r\n" + kCall)},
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
             "09:00 OLD [9] x A at 2400 bps on @YESTERDAY@\r\n09:10 READY FOR CALLS\n\r" +
             kSep + "\r\n" + kCall)},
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
    // Moving the block size up one byte at a time puts the block ends at ever different places in
    // separators, dates and line ends. The last size is one more than the log, so the whole log
    // fits in one block. The work grows with the square of the log's length, which is why these
    // logs are short.
    for (std::size_t block = 2; block <= c.log.size() + 1; ++block) {
      // ASSERT ends the test at the first block size that differs, rather than reporting the same
      // log again for each larger size.
      ASSERT_EQ(Outcome(c.log, block), expected) << c.what << ", blocks of " << block;
    }
    EXPECT_EQ(Outcome(c.log, dos::TextReader::kDefaultBlockSize), expected) << c.what;
  }
}

TEST(ScannerSkimTest, MidnightDuringTheScanIsAskedOfTheClockPerHeader) {
  // Each header candidate asks the clock once, skimmed or not.
  const std::string log = Dated(kSep + "\r\n" + kOld + kSep + "\r\n" + kCall + kSep + "\r\n" +
                                "15:00 LATE [3] x TOWN at 2400 bps on 12/04/93\r\n" +
                                "15:10 Signed off NORMALLY. Time Logged: 10 with 50 left\r\n");
  // The records are dated the 2nd, 3rd and 4th of December, so the ask at which the day turns
  // decides which calls count as today's. When it turns at the first ask, only the LATE record
  // bears the clock's date.
  for (int midnight : {1, 2, 3}) {
    const std::string expected = Outcome(log, 1, midnight);
    EXPECT_EQ(Outcome(log, dos::TextReader::kDefaultBlockSize, midnight), expected) << midnight;
    // No line of this log fits into 7 bytes, so here each line is pieced together from several
    // blocks, while the default size above leaves room to skim.
    EXPECT_EQ(Outcome(log, 7, midnight), expected) << midnight;
  }
}

TEST(ScannerSkimTest, GeneratedLogScansLikeOneLineAtATime) {
  // Many days of made-up records, today's at the end: the shapes of a real
  // board's log.
  const std::string command =
      std::string(VESPHOLO_MAKELOG) + " --size 2M --seed 7 --today " + dos::DateText(kToday);
  // popen gives a pipe as soon as the shell starts, even if the shell then cannot run the command.
  // Such a failure shows only in the exit status that pclose returns below.
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string log;
  char chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    log.append(chunk, n);
  }
  ASSERT_EQ(::pclose(pipe), 0) << command;
  // An empty or short log would give the same outcome at every block size and prove nothing.
  ASSERT_GT(log.size(), 2000000u);
  const std::string expected = Outcome(log, 1);
  EXPECT_GT(expected.size(), 20 * 40u) << expected;  // at least 20 calls of today
  for (std::size_t block : {4093ul, 65536ul, dos::TextReader::kDefaultBlockSize}) {
    EXPECT_EQ(Outcome(log, block), expected) << "blocks of " << block;
  }
}

// What the search must find, one position at a time.
LogEvent ReferenceEvent(std::string_view b, std::size_t from, LogEventWanted wanted,
                        std::size_t& crs) {
  // Does not check its index. The date test below asks for rest.size() >= 9 first, which keeps s +
  // 8 inside the text.
  const auto digit = [&](std::size_t k) { return b[k] >= '0' && b[k] <= '9'; };
  for (std::size_t s = from; s < b.size(); ++s) {
    const std::string_view rest = b.substr(s);
    // Comes before the other tests because an LF that ends no line is an event whatever is wanted.
    // It looks at the byte before s even when that lies before from: starting at the LF of a CR LF
    // finds no data LF.
    if (b[s] == '\n' && (s == 0 || b[s - 1] != '\r')) {
      return {LogEventKind::kDataLf, s};
    }
    if (wanted == LogEventWanted::kSeparator) {
      if (rest.starts_with(kRecordSeparator)) {
        return {LogEventKind::kSeparator, s};
      }
    } else if (rest.starts_with("READY FOR CALLS")) {
      return {LogEventKind::kReady, s};
    } else if (rest.size() >= 9 && digit(s) && digit(s + 1) && b[s + 2] == '/' && digit(s + 3) &&
               digit(s + 4) && b[s + 5] == '/' && digit(s + 6) && digit(s + 7) &&
               b[s + 8] == '\r') {
      return {LogEventKind::kDate, s};
    }
    // Reached only when no event starts at s, so the CR that closes a date, at s + 8, is not
    // counted. Without any event, all CRs from from to the end are.
    crs += b[s] == '\r' ? 1 : 0;
  }
  return {};
}

TEST(LogEventSearchTest, FindsTheFirstEventFromEveryPositionAndCountsTheCrsBefore) {
  // Events and near misses at every offset of the 16- and 32-byte rounds.
  const std::string kTexts[] = {
      std::string(70, 'x') + "\r\n" + kSep + "\r\n" + std::string(39, '-') + "\r\r" +
          "on 12/03/93\r\n12/03/93 \r1/03/93\r\nREADY FOR CALL\r\nREADY FOR CALLS\r\n" +
          std::string(45, 'y') + "\n" + std::string(33, '-') + "a\n\r" + kSep + "z",
      "\n" + std::string(50, 'a') + "\rREADY FOR CALLS" + std::string(40, 'b') + "99/99/99\r",
      std::string(100, '\r') + kSep.substr(1) + "\r" + "READY FOR CALLS",
  };
  for (const std::string& text : kTexts) {
    for (const LogEventWanted wanted : {LogEventWanted::kSeparator, LogEventWanted::kReadyOrDate}) {
      // Goes up to text.size() itself, where nothing is left to search and both must return the
      // empty event with the count unchanged.
      for (std::size_t from = 0; from <= text.size(); ++from) {
        // Starts at 7 rather than 0 to show that the search adds to the caller's count and does
        // not set it.
        std::size_t crs = 7;
        std::size_t expected_crs = 7;
        const LogEvent got = FindLogEvent(text, from, wanted, crs);
        const LogEvent expected = ReferenceEvent(text, from, wanted, expected_crs);
        ASSERT_EQ(static_cast<int>(got.kind), static_cast<int>(expected.kind))
            << Printable(text) << " from " << from << " wanting " << static_cast<int>(wanted);
        ASSERT_EQ(got.at, expected.at) << Printable(text) << " from " << from;
        ASSERT_EQ(crs, expected_crs) << Printable(text) << " from " << from;
      }
    }
  }
}

TEST(LogEventSearchTest, FindsTheFirstCrOrLf) {
  // The LF is at 40, the b's fill 41 to 60 and the CR is at 61. Starting at 62, the size of the
  // text, must give npos and not read past the end.
  const std::string text = std::string(40, 'a') + "\n" + std::string(20, 'b') + "\r";
  EXPECT_EQ(FindCrOrLf(text, 0), 40u);
  EXPECT_EQ(FindCrOrLf(text, 41), 61u);
  EXPECT_EQ(FindCrOrLf(text, 62), std::string_view::npos);
}

}  // namespace
}  // namespace vh::app
