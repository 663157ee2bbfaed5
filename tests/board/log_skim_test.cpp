// The event search and the skim over other days' records, held to what
// looking at one position or one line at a time gives, on each of their
// paths the processor takes; and the scan over NUL, Ctrl-Z and LF bytes,
// read in place or copied.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board/log_event_search.h"
#include "board/log_skim.h"
#include "board/scanner.h"
#include "platform/failure/run_error.h"
#include "platform/files/reading/text_reader.h"
#include "platform/system/clock.h"
#include "support/copied_source.h"
#include "support/sample_log.h"
#include "support/test_bytes.h"

namespace vh::board {
namespace {

using vh::testing::ShownBytes;

using namespace std::string_literals;

const std::string kSep(40, '-');

// Answers today's date and counts the asks; from the given ask on it
// answers the next day (a run across midnight).
class CountingClock : public system::Clock {
 public:
  explicit CountingClock(int midnight_at_ask = 0) : midnight_at_ask_(midnight_at_ask) {}
  system::Date Today() const override {
    ++asks_;
    return midnight_at_ask_ > 0 && asks_ >= midnight_at_ask_ ? system::Date{1993, 12, 4}
                                                             : system::Date{1993, 12, 3};
  }
  int asks() const { return asks_; }

 private:
  int midnight_at_ask_;
  mutable int asks_ = 0;
};

bool EndsInDate(std::string_view line) {
  if (line.size() < 8) {
    return false;
  }
  const std::string_view d = line.substr(line.size() - 8);
  for (std::size_t k = 0; k < 8; ++k) {
    const bool ok = k == 2 || k == 5 ? d[k] == '/' : d[k] >= '0' && d[k] <= '9';
    if (!ok) {
      return false;
    }
  }
  return true;
}

// The skim one line at a time: a line is passed over when it is whole (a CR
// with a byte after it), holds no LF, NUL or 1Ah, and the scan's states
// would drop it.
Skim Reference(std::string_view b, LogEventWanted wanted, const system::Clock& clock) {
  std::size_t pos = 0;
  std::size_t lines = 0;
  for (;;) {
    const std::size_t k = b.find_first_of("\r\n\0\x1A"s, pos);
    if (k == std::string_view::npos || (b[k] == '\r' && k + 1 == b.size())) {
      return {pos, lines, wanted, SkimStop::kViewEnd};
    }
    if (b[k] == '\n') {
      return {pos, lines, wanted, SkimStop::kDataLf};
    }
    if (b[k] != '\r') {
      return {pos, lines, wanted, SkimStop::kNulOrCtrlZ};
    }
    const std::string_view line = b.substr(pos, k - pos);
    if (wanted == LogEventWanted::kSeparator) {
      if (line.find(kSep) != std::string_view::npos) {
        wanted = LogEventWanted::kReadyOrDate;
      }
    } else if (line.find("READY FOR CALLS") != std::string_view::npos) {
      wanted = LogEventWanted::kSeparator;
    } else if (EndsInDate(line) &&
               line.substr(line.size() - 8) == system::DateText(clock.Today())) {
      return {pos, lines, wanted, SkimStop::kDayHeader};
    }
    ++lines;
    pos = k + 1 + (b[k + 1] == '\n' ? 1 : 0);
  }
}

// The search and the skim run on every path; a path this processor does not
// take is skipped (FindLogEvent would take a narrower one in its place).
class PathTest : public ::testing::TestWithParam<SearchPath> {
 protected:
  void SetUp() override {
    if (!CanTake(GetParam())) {
      GTEST_SKIP() << "this processor does not take the path";
    }
  }
  SearchPath path() const { return GetParam(); }
};

std::string PathName(const ::testing::TestParamInfo<SearchPath>& info) {
  switch (info.param) {
    case SearchPath::kScalar:
      return "Scalar";
    case SearchPath::kSse2:
      return "Sse2";
    case SearchPath::kAvx2:
      return "Avx2";
    case SearchPath::kNeon:
      return "Neon";
  }
  return "Unknown";
}

constexpr SearchPath kEveryPath[] = {SearchPath::kScalar, SearchPath::kSse2, SearchPath::kAvx2,
                                     SearchPath::kNeon};

class SkimLinesTest : public PathTest {};
class LogEventSearchTest : public PathTest {};
INSTANTIATE_TEST_SUITE_P(OnEveryPath, SkimLinesTest, ::testing::ValuesIn(kEveryPath), PathName);
INSTANTIATE_TEST_SUITE_P(OnEveryPath,
                         LogEventSearchTest,
                         ::testing::ValuesIn(kEveryPath),
                         PathName);

// The paths each kind of processor takes: SSE2 and AVX2 on x86-64 alone,
// NEON on every arm64 one and on 32-bit ARM where it has it. A run on an
// ARM processor without NEON says so in VESPHOLO_PROCESSOR_HAS_NEON=0
// (tests/board/CMakeLists.txt runs this test on one under the emulator).
TEST(SearchPathTest, EachProcessorTakesItsOwnPaths) {
  EXPECT_TRUE(CanTake(SearchPath::kScalar));
#if defined(__aarch64__) || defined(__arm__)
  EXPECT_FALSE(CanTake(SearchPath::kSse2));
  EXPECT_FALSE(CanTake(SearchPath::kAvx2));
#else
  EXPECT_FALSE(CanTake(SearchPath::kNeon));
#endif
#if defined(__aarch64__)
  EXPECT_TRUE(CanTake(SearchPath::kNeon));
#endif
  const char* has_neon = std::getenv("VESPHOLO_PROCESSOR_HAS_NEON");
  if (has_neon != nullptr && std::string_view(has_neon) == "0") {
    EXPECT_FALSE(CanTake(SearchPath::kNeon));
    EXPECT_EQ(FastestSearchPath(), SearchPath::kScalar);
  }
  // A path not taken is replaced by the fastest.
  for (const SearchPath path : kEveryPath) {
    EXPECT_EQ(TakenPath(path), CanTake(path) ? path : FastestSearchPath()) << PathName({path, 0});
    EXPECT_TRUE(CanTake(TakenPath(path)));
  }
}

std::string Describe(const Skim& skim) {
  return "consumed " + std::to_string(skim.consumed) + ", lines " + std::to_string(skim.lines) +
         ", wanted " + std::to_string(static_cast<int>(skim.wanted)) + ", stop " +
         std::to_string(static_cast<int>(skim.stop));
}

// Records of other days, today's header, and near misses of every event,
// in lines shorter and longer than a round of the vector search.
std::string SkimText() {
  const std::string old_call =
      "09:00 OLD TIMER [9] x SPRINGFIELD, IL at 9600 bps on 12/02/93\r\n"
      "09:05 Batch download of BAR.ZIP\r\n"
      "09:10 Off by DROPPING CARRIER. Time Logged: 10 with 50 left\r\n"
      "09:10 READY FOR CALLS\r\n";
  return kSep + "\r\n" + old_call + kSep + "\r\n" + old_call + kSep + "---\r\n" +
         "x READY FOR CALL 12/02/9\r\n1a/03/93\r\n" + std::string(39, '-') + "\r\n" +
         "no date 12/03/93 \r\n" + std::string(100, 'y') + " 12/01/93\r\n" +
         "READY FOR CALLS and 12/03/93\r\n" + kSep + "\r\n\r\n\r" +
         "14:22 JOHN [3] x TOWN at 2400 bps on 12/03/93\r\n" + old_call + "a " + kSep + " b\r\n" +
         "11/30/93\r\n" + std::string(70, 'z') + "READY FOR CALLS" + std::string(70, 'z') + "\r\n" +
         kSep + "\r\n" + old_call;
}

TEST_P(SkimLinesTest, EveryStartAndEndSkimsAsLineByLine) {
  const std::string base = SkimText();
  // The text as it is, and with an LF as data, a NUL or a Ctrl-Z in the
  // middle of a line, at a line's start and right before an event.
  std::vector<std::pair<std::string, std::string>> texts = {{"plain", base}};
  for (const auto& [what, byte] : {std::pair{"LF", '\n'}, {"NUL", '\0'}, {"Ctrl-Z", '\x1A'}}) {
    const struct {
      const char* where;
      std::size_t at;
    } kPlaces[] = {{" in a line", base.find("Batch")},
                   {" at a line's start", base.find("09:05 Batch")},
                   {" before READY FOR CALLS", base.rfind("READY FOR CALLS\r")}};
    for (const auto& place : kPlaces) {
      std::string text = base;
      text.insert(place.at, 1, byte);
      texts.emplace_back(what + std::string(place.where), text);
    }
  }
  for (const auto& [what, text] : texts) {
    std::vector<std::size_t> starts = {0};
    for (std::size_t k = 0; k + 1 < text.size(); ++k) {
      if (text[k] == '\r') {
        starts.push_back(k + 1 + (text[k + 1] == '\n' ? 1 : 0));
      }
    }
    for (const std::size_t start : starts) {
      for (std::size_t end = start; end <= text.size(); ++end) {
        const std::string_view bytes = std::string_view(text).substr(start, end - start);
        for (const auto wanted : {LogEventWanted::kSeparator, LogEventWanted::kReadyOrDate}) {
          CountingClock clock;
          CountingClock reference_clock;
          ScanDays today = ScanDays::Today(clock);
          const Skim got = SkimLines(path(), bytes, wanted, today);
          const Skim expected = Reference(bytes, wanted, reference_clock);
          ASSERT_EQ(Describe(got), Describe(expected))
              << what << ", from " << start << " to " << end << ", wanting "
              << static_cast<int>(wanted) << ": " << ShownBytes(bytes);
          ASSERT_EQ(clock.asks(), reference_clock.asks()) << what << " " << ShownBytes(bytes);
        }
      }
    }
  }
}

TEST_P(SkimLinesTest, MidnightAnswersCountFromTheAskTheyComeAt) {
  // Headers of the day before midnight; the clock turns at the n-th ask, so
  // the first header after that is today's.
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += kSep + "\r\n" + "23:5" + std::to_string(i % 10) +
            " A [1] x B at 2400 bps on 12/04/93\r\n" + "READY FOR CALLS\r\n";
  }
  for (int midnight : {1, 2, 17, 40}) {
    CountingClock clock(midnight);
    ScanDays today = ScanDays::Today(clock);
    const Skim skim = SkimLines(path(), text, LogEventWanted::kSeparator, today);
    EXPECT_EQ(skim.stop, SkimStop::kDayHeader) << midnight;
    EXPECT_EQ(skim.lines, 1 + 3u * (midnight - 1)) << midnight;
    EXPECT_EQ(clock.asks(), midnight);
  }
}

// What a NUL or Ctrl-Z at every offset of the search's rounds gives.
TEST_P(LogEventSearchTest, NulAndCtrlZAreEventsAtEveryOffset) {
  const std::string plain =
      std::string(20, 'a') + "\r\n" + std::string(100, 'b') + "\r\n" + std::string(30, 'c');
  for (std::size_t at = 0; at < plain.size(); ++at) {
    for (const char odd : {'\0', '\x1A'}) {
      std::string text = plain;
      text[at] = odd;
      for (const auto wanted : {LogEventWanted::kSeparator, LogEventWanted::kReadyOrDate}) {
        for (std::size_t from = 0; from <= at; from += 7) {
          std::size_t crs = 0;
          const LogEvent event = FindLogEvent(path(), text, from, wanted, crs);
          std::size_t expected_crs = 0;
          for (std::size_t k = from; k < at; ++k) {
            expected_crs += text[k] == '\r' ? 1 : 0;
          }
          ASSERT_EQ(static_cast<int>(event.kind), static_cast<int>(LogEventKind::kNulOrCtrlZ))
              << "at " << at << " from " << from;
          ASSERT_EQ(event.at, at) << "from " << from;
          ASSERT_EQ(crs, expected_crs) << "at " << at << " from " << from;
        }
      }
    }
  }
}

// What the search must find, one position at a time.
LogEvent ReferenceEvent(std::string_view b,
                        std::size_t from,
                        LogEventWanted wanted,
                        std::size_t& crs) {
  const auto digit = [&](std::size_t k) { return b[k] >= '0' && b[k] <= '9'; };
  for (std::size_t s = from; s < b.size(); ++s) {
    const std::string_view rest = b.substr(s);
    if (b[s] == '\n' && (s == 0 || b[s - 1] != '\r')) {
      return {LogEventKind::kDataLf, s};
    }
    if (wanted == LogEventWanted::kSeparator) {
      if (rest.starts_with(kSep)) {
        return {LogEventKind::kSeparator, s};
      }
    } else if (rest.starts_with("READY FOR CALLS")) {
      return {LogEventKind::kReady, s};
    } else if (rest.size() >= 9 && digit(s) && digit(s + 1) && b[s + 2] == '/' && digit(s + 3) &&
               digit(s + 4) && b[s + 5] == '/' && digit(s + 6) && digit(s + 7) &&
               b[s + 8] == '\r') {
      return {LogEventKind::kDate, s};
    }
    crs += b[s] == '\r' ? 1 : 0;
  }
  return {};
}

TEST_P(LogEventSearchTest, FindsTheFirstEventFromEveryPositionAndCountsTheCrsBefore) {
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
      for (std::size_t from = 0; from <= text.size(); ++from) {
        std::size_t crs = 7;
        std::size_t expected_crs = 7;
        const LogEvent got = FindLogEvent(path(), text, from, wanted, crs);
        const LogEvent expected = ReferenceEvent(text, from, wanted, expected_crs);
        ASSERT_EQ(static_cast<int>(got.kind), static_cast<int>(expected.kind))
            << ShownBytes(text) << " from " << from << " wanting " << static_cast<int>(wanted);
        ASSERT_EQ(got.at, expected.at) << ShownBytes(text) << " from " << from;
        ASSERT_EQ(crs, expected_crs) << ShownBytes(text) << " from " << from;
      }
    }
  }
}

TEST(LogEventSearchTest, FindsTheFirstCrOrLf) {
  const std::string text = std::string(40, 'a') + "\n" + std::string(20, 'b') + "\r";
  EXPECT_EQ(FindCrOrLf(text, 0), 40u);
  EXPECT_EQ(FindCrOrLf(text, 41), 61u);
  EXPECT_EQ(FindCrOrLf(text, 62), std::string_view::npos);
}

// The calls a scan finds, and its error, for comparing readings.
std::string Calls(std::unique_ptr<files::TextReader> reader) {
  HideList hide = HideList::FromBytes("HIDDEN\r\n");
  const system::FixedClock clock({1993, 12, 3});
  std::string out;
  ScanSummary summary;
  try {
    summary = ScanActivityLog(*reader, clock, hide, [&](const CallRecord& r) {
      out += r.name + "|" + r.location + "|" + r.speed + "|" + r.on_time + "|" + r.off_time + "|" +
             r.how_ended + "|" + r.minutes + "|" + std::to_string(r.uploads) + "/" +
             std::to_string(r.downloads) + "/" + std::to_string(r.messages) + "\n";
    });
  } catch (const RunError& error) {
    out += std::string("error: ") + error.what() + "\n";
  }
  return out + "hidden " + std::to_string(summary.hidden) + ", on line " +
         std::to_string(summary.call_on_line);
}

TEST(ScanReadingTest, NulsCtrlZAndLfsScanAlikeInPlaceAndCopied) {
  // A generated board's log with NULs dropped into separators, headers and
  // today's records, LFs as data, and a Ctrl-Z near the end: the same calls
  // whether the log is read in place (whole or in blocks) or copied.
  std::string log = testing::GeneratedLog(VESPHOLO_MAKELOG, "--size 3M --seed 11 --today 12/03/93");
  for (std::size_t at = 1000; at < log.size(); at += 99991) {
    const std::size_t sep = log.find(kSep, at);
    if (sep == std::string::npos) {
      break;
    }
    log.insert(sep + 20, 1, '\0');                                    // a separator still
    log.insert(log.find(" bps on ", sep) + 3, 1, '\0');               // a header still
    log.insert(log.find("\r\n", log.find("Signed off", sep)), "\n");  // an LF as data
  }
  const std::size_t today = log.find("on 12/03/93\r\n");
  ASSERT_NE(today, std::string::npos);
  log.insert(today + 6, 1, '\0');  // inside today's first date
  log.insert(log.size() - 5000, 1, '\x1A');
  const std::string expected = Calls(std::make_unique<files::TextReader>(
      std::make_unique<vh::testing::CopiedSource>(std::string(log)), 1));
  EXPECT_GT(expected.size(), 400u) << expected;
  EXPECT_EQ(Calls(std::make_unique<files::TextReader>(std::make_unique<files::MemorySource>(log))),
            expected);
  for (std::size_t block : {std::size_t{4093}, std::size_t{65536}}) {
    EXPECT_EQ(Calls(std::make_unique<files::TextReader>(std::make_unique<files::MemorySource>(log),
                                                        block)),
              expected)
        << "in place, blocks of " << block;
    EXPECT_EQ(Calls(std::make_unique<files::TextReader>(
                  std::make_unique<vh::testing::CopiedSource>(std::string(log)), block)),
              expected)
        << "copied, blocks of " << block;
  }
}

}  // namespace
}  // namespace vh::board
