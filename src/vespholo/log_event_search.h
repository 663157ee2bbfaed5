#pragma once

#include <cstddef>
#include <string_view>

#include "platform/system/clock.h"
#include "vespholo/log_words.h"

namespace vh::app {

/// What the skim of the log waits for: the record separator (while looking
/// for a record), or "READY FOR CALLS" and dated line ends (while looking for
/// today's header). Every other line is passed over unread.
enum class LogEventWanted { kSeparator, kReadyOrDate };

/// What stands at a position the search stops at.
enum class LogEventKind {
  kNone,        // no event up to the end of the bytes
  kDataLf,      // an LF that does not follow a CR: the line rules get subtle
  kNulOrCtrlZ,  // a NUL (dropped) or a Ctrl-Z (the end of the data)
  kSeparator,   // the 40 hyphens of the record separator start here
  kReady,       // "READY FOR CALLS" starts here
  kDate,        // "dd/dd/dd" (digits and slashes) starts here, a CR after it
};

/// Where the search stopped and what stands there.
struct LogEvent {
  LogEventKind kind = LogEventKind::kNone;
  std::size_t at = std::string_view::npos;  // npos for kNone
};

/// How the search and the skim go over the bytes: one position at a time,
/// 16 positions a round with SSE2, or 32 and 64 a round with AVX2. Every
/// path finds the same events; ordered from the narrowest to the widest.
enum class SearchPath { kScalar, kSse2, kAvx2 };

/// Whether this build and processor take path (kScalar always).
bool CanTake(SearchPath path);

/// The widest path this build and processor take: the one FindLogEvent and
/// SkimLines take when none is named.
SearchPath FastestSearchPath();

/// The first event at or after from in bytes of the log: an LF not directly
/// after a CR (an LF at position 0 counts, since the bytes start after a line
/// end), a NUL or 1Ah byte, or one of the wanted patterns, whole within
/// bytes. Adds to crs the number of CRs in [from, at), or in [from, end) for
/// kNone. One vector pass: the line counting and the search cost about as
/// much as reading the bytes.
LogEvent FindLogEvent(std::string_view bytes,
                      std::size_t from,
                      LogEventWanted wanted,
                      std::size_t& crs);

/// FindLogEvent on the given path (for tests and benchmarks); a path this
/// processor does not take is replaced by FastestSearchPath().
LogEvent FindLogEvent(SearchPath path,
                      std::string_view bytes,
                      std::size_t from,
                      LogEventWanted wanted,
                      std::size_t& crs);

/// Position of the first CR or LF at or after from, or npos.
std::size_t FindCrOrLf(std::string_view bytes, std::size_t from);

/// Why a skim stopped before a line.
enum class SkimStop {
  kViewEnd,       // the line is not whole in the bytes (or its CR is their last)
  kTodaysHeader,  // a header candidate ending with today's date (already asked)
  kDataLf,        // the line holds an LF as data: the line reader's subtle rules
  kNulOrCtrlZ,    // the line holds a NUL (to drop) or a Ctrl-Z (the end of the data)
};

/// What a skim passed over.
struct Skim {
  std::size_t consumed = 0;                            // bytes of whole lines from the start
  std::size_t lines = 0;                               // how many lines those are
  LogEventWanted wanted = LogEventWanted::kSeparator;  // what is awaited after them
  SkimStop stop = SkimStop::kViewEnd;
};

/// Today's date as the log writes it ("12/03/93"), asked of the clock at
/// every Ask(), as the scan asks for each header candidate; the text is made
/// again only when the date changes.
class TodayText {
 public:
  explicit TodayText(const system::Clock& clock) : clock_(clock) {}
  std::string_view Ask() {
    const system::Date date = clock_.Today();
    if (!made_ || date.day != date_.day || date.month != date_.month || date.year != date_.year) {
      Make(date);
    }
    return std::string_view(text_, sizeof text_);
  }

 private:
  void Make(const system::Date& date);

  const system::Clock& clock_;
  system::Date date_;
  char text_[kLogDateSize] = {};
  bool made_ = false;
};

/// Passes over the whole lines at the start of bytes (which start a line)
/// that the scan reads and drops: awaiting the separator, lines without it;
/// awaiting "READY FOR CALLS" or today's header, lines without the first
/// whose last 8 bytes are no date of today. A separator line moves on to
/// awaiting READY FOR CALLS or a header, a READY FOR CALLS line back to the
/// separator, exactly as reading the lines one by one would. today is asked
/// for each dated line end passed over or stopped at. Stops before a line
/// it cannot decide alone, saying why (the line reader takes it), and never
/// passes a NUL or 1Ah byte. One vector pass over the bytes where the
/// processor has AVX2.
Skim SkimLines(std::string_view bytes, LogEventWanted wanted, TodayText& today);

/// SkimLines on the given path (for tests and benchmarks); a path this
/// processor does not take is replaced by FastestSearchPath().
Skim SkimLines(SearchPath path, std::string_view bytes, LogEventWanted wanted, TodayText& today);

}  // namespace vh::app
