#pragma once

#include <cstddef>
#include <string_view>

namespace vh::app {

/// What the skim of the log waits for: the record separator (while looking
/// for a record), or "READY FOR CALLS" and dated line ends (while looking for
/// today's header). Every other line is passed over unread.
enum class LogEventWanted { kSeparator, kReadyOrDate };

/// What stands at a position the search stops at.
enum class LogEventKind {
  kNone,       // no event up to the end of the bytes
  kDataLf,     // an LF that does not follow a CR: the line rules get subtle
  kSeparator,  // the 40 hyphens of the record separator start here
  kReady,      // "READY FOR CALLS" starts here
  kDate,       // "dd/dd/dd" (digits and slashes) starts here, a CR after it
};

/// Where the search stopped and what stands there.
struct LogEvent {
  LogEventKind kind = LogEventKind::kNone;
  std::size_t at = std::string_view::npos;  // npos for kNone
};

/// The first event at or after from in bytes of the log: an LF not directly
/// after a CR (an LF at position 0 counts, since the bytes start after a line
/// end), or one of the wanted patterns, whole within bytes. Adds to crs the
/// number of CRs in [from, at), or in [from, end) for kNone. One vector pass:
/// the line counting and the search cost about as much as reading the bytes.
LogEvent FindLogEvent(std::string_view bytes,
                      std::size_t from,
                      LogEventWanted wanted,
                      std::size_t& crs);

/// Position of the first CR or LF at or after from, or npos.
std::size_t FindCrOrLf(std::string_view bytes, std::size_t from);

/// Asked by the skim of each dated line end it passes while looking for
/// today's header: true when the 8 bytes at date are today's date.
using TodayTest = bool (*)(void* context, const char* date);

/// Why a skim of whole lines stopped.
enum class SkimStop {
  kBlockEnd,  // no whole line is left, or the next line runs past the end
  kDataLf,    // the next line holds an LF as data
  kToday,     // the next line ends in today's date
};

/// What a skim passed over: the lines in [0, stop), all ended by a CR, and
/// what it looks for after them.
struct Skim {
  SkimStop why = SkimStop::kBlockEnd;
  std::size_t stop = 0;   // the start of the first line not skimmed
  std::size_t lines = 0;  // the lines in [0, stop)
  LogEventWanted wanted = LogEventWanted::kSeparator;
};

/// Skims the whole lines at the start of bytes (which start at a line start)
/// that reading them one by one would pass over: while wanting the separator
/// lines without it, while wanting "READY FOR CALLS" or a date lines without
/// "READY FOR CALLS" whose end is no date of today. A line with the separator
/// turns the want to "READY FOR CALLS" or a date, one with "READY FOR CALLS"
/// back to the separator. Stops before a line that needs the line reader: one
/// that ends in today's date (is_today says which), runs past the end of
/// bytes (a CR as the last byte ends no line yet, its LF may follow), or
/// holds an LF as data. One loop from event to event over the bytes, the
/// line count kept on the way.
Skim SkimLines(std::string_view bytes, LogEventWanted wanted, TodayTest is_today, void* context);

}  // namespace vh::app
