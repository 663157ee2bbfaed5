// A scan that starts where an earlier scan of the same days noted its days
// began finds what a scan of the whole log finds, however the log grew
// after the earlier scan (cut anywhere, mid-line too) and however its bytes
// reach the reader (lent in place, copied block by block with their NULs
// dropped, an LF log read as CR LF).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/activity_log.h"
#include "board/scanner.h"
#include "platform/failure/run_error.h"
#include "platform/files/reading/text_reader.h"
#include "platform/system/clock.h"
#include "support/copied_source.h"
#include "support/sample_log.h"
#include "support/tricky_logs.h"

namespace vh::board {
namespace {

const system::Date kToday{1993, 12, 3};
const system::Date kYesterday{1993, 12, 2};

enum class Reading { kLent, kCopied, kLfLog };

struct Scanned {
  std::string outcome;  // the calls, the malformed records and the summary
  ScanTrail trail;
};

// The scan of `log` (its bytes from start.offset on) by `days`.
Scanned Scan(std::string_view log, const ScanPlace& start, Reading reading, bool window) {
  const std::string_view bytes = log.substr(static_cast<std::size_t>(start.offset));
  std::unique_ptr<files::ByteSource> source;
  if (reading == Reading::kCopied) {
    source = std::make_unique<vh::testing::CopiedSource>(std::string(bytes));
  } else {
    source = std::make_unique<files::MemorySource>(bytes);
  }
  if (reading == Reading::kLfLog) {
    source = std::make_unique<LfAsCrLfSource>(std::move(source));
  }
  files::TextReader reader(std::move(source), reading == Reading::kCopied ? 61 : 4096);
  HideList hide = HideList::FromBytes("HIDDEN\r\n");
  const system::FixedClock clock(kToday);
  ScanDays days = window ? ScanDays::Window({kYesterday, kToday}) : ScanDays::Today(clock);
  Scanned scanned;
  scanned.trail.start = start;
  scanned.trail.crs_added = reading == Reading::kLfLog;
  std::string& out = scanned.outcome;
  const CallHandler on_call = [&](const CallRecord& r) {
    out += std::to_string(r.day) + " " + r.name + "|" + r.location + "|" + r.speed + "|" +
           r.on_time + "|" + r.off_time + "|" + r.how_ended + "|" + r.minutes + "|" +
           std::to_string(r.uploads) + "/" + std::to_string(r.downloads) + "/" +
           std::to_string(r.messages) + "/" + std::to_string(r.new_users) + "\n";
  };
  MalformedHandler on_malformed;
  if (window) {
    on_malformed = [&](const MalformedRecord& record) {
      out += "malformed line " + std::to_string(record.line) + ": " + record.cause + "\n";
    };
  }
  try {
    const ScanSummary summary =
        ScanActivityLog(reader, days, hide, on_call, on_malformed, &scanned.trail);
    out += "hidden " + std::to_string(summary.hidden) + ", on line " +
           std::to_string(summary.call_on_line);
  } catch (const RunError& error) {
    out += std::string("error: ") + error.what();
  }
  return scanned;
}

// Where a scan after `trail` may start: the first day start, else the last
// place; nothing when the trail lost its way.
std::optional<ScanPlace> NextStart(const ScanTrail& trail) {
  if (trail.lost) {
    return std::nullopt;
  }
  std::optional<ScanPlace> first;
  for (const std::optional<ScanPlace>& start : trail.day_starts) {
    if (start && (!first || start->offset < first->offset)) {
      first = start;
    }
  }
  return first ? first : trail.last_place;
}

// A log as one whose CR LF line ends were made LF, or nothing for one
// holding another CR.
std::optional<std::string> AsLfLog(const std::string& log) {
  std::string lf;
  for (std::size_t k = 0; k < log.size(); ++k) {
    if (log[k] == '\r') {
      if (k + 1 >= log.size() || log[k + 1] != '\n') {
        return std::nullopt;
      }
      continue;
    }
    lf += log[k];
  }
  return lf;
}

// For each cut of the log (every byte, or every `step`th), one scan of its
// first bytes, a second of more of them from where the first left off, and
// a third of the whole log from where the second did: the third finds what
// a scan of the whole log from its start finds.
void ExpectResumesLikeAWholeScan(const std::string& what,
                                 const std::string& log,
                                 Reading reading,
                                 std::size_t step) {
  for (const bool window : {false, true}) {
    const std::string whole = Scan(log, {}, reading, window).outcome;
    for (std::size_t cut = 0; cut <= log.size(); cut += step) {
      const std::string_view first_bytes = std::string_view(log).substr(0, cut);
      const std::optional<ScanPlace> first =
          NextStart(Scan(first_bytes, {}, reading, window).trail);
      if (!first) {
        continue;
      }
      const std::size_t later = cut + (log.size() - cut) / 2;
      const std::optional<ScanPlace> second =
          NextStart(Scan(std::string_view(log).substr(0, later), *first, reading, window).trail);
      if (!second) {
        continue;
      }
      ASSERT_LE(first->offset, second->offset);
      ASSERT_EQ(Scan(log, *second, reading, window).outcome, whole)
          << what << ", cut at " << cut << " and " << later << ", resumed at byte "
          << second->offset << " (" << second->lines << " lines)"
          << (window ? ", a window" : ", today");
    }
  }
}

TEST(ScanResumeTest, EveryTrickyLogResumesLikeAWholeScanFromAnyCut) {
  for (const testing::Case& c : testing::TrickyLogs()) {
    for (const Reading reading : {Reading::kLent, Reading::kCopied}) {
      ExpectResumesLikeAWholeScan(c.what, c.log, reading, 1);
    }
    if (const std::optional<std::string> lf = AsLfLog(c.log)) {
      ExpectResumesLikeAWholeScan(std::string(c.what) + ", as an LF log", *lf, Reading::kLfLog, 1);
    }
  }
}

TEST(ScanResumeTest, AGeneratedLogResumesLikeAWholeScan) {
  const std::string log = testing::GeneratedLog(
      VESPHOLO_MAKELOG, "--size 200K --seed 11 --days 3 --today " + system::DateText(kToday));
  for (const Reading reading : {Reading::kLent, Reading::kCopied}) {
    ExpectResumesLikeAWholeScan("generated", log, reading, 997);
  }
  ExpectResumesLikeAWholeScan("generated, as an LF log", *AsLfLog(log), Reading::kLfLog, 997);
}

// Where the records of the days begin is noted as the log gives them,
// whichever day comes first; a header that is hidden or malformed is a
// start as well.
TEST(ScanResumeTest, TheTrailNotesEachDaysFirstHeader) {
  const std::string sep = std::string(40, '-') + "\r\n";
  const std::string log =
      testing::DateLog(sep + "09:00 OLD TIMER [9] x SPRINGFIELD, IL at 9600 bps on 12/01/93\r\n" +
                           sep + "09:00 HIDDEN [9] x A at 2400 bps on @TODAY@\r\n" + sep +
                           testing::kTrickyOld + sep + testing::kTrickyCall,
                       kToday);
  const ScanTrail trail = Scan(log, {}, Reading::kLent, true).trail;
  ASSERT_EQ(trail.day_starts.size(), 2U);
  const std::size_t hidden = log.find("09:00 HIDDEN");
  const std::size_t old = log.find("09:00 OLD TIMER", hidden);
  EXPECT_EQ(trail.day_starts[1],
            (ScanPlace{.offset = hidden, .lines = 3, .after_separator = true}));
  EXPECT_EQ(trail.day_starts[0], (ScanPlace{.offset = old, .lines = 5, .after_separator = true}));
  EXPECT_FALSE(trail.lost);
  // Without a record of the days, the last place passed: here the end,
  // after a separator.
  const ScanTrail none = Scan(log.substr(0, hidden), {}, Reading::kLent, true).trail;
  EXPECT_EQ(none.day_starts, (std::vector<std::optional<ScanPlace>>(2)));
  ASSERT_TRUE(none.last_place);
  EXPECT_EQ(*none.last_place, (ScanPlace{.offset = hidden, .lines = 3, .after_separator = true}));
}

}  // namespace
}  // namespace vh::board
