#pragma once

#include <cstddef>
#include <string_view>

#include "vespholo/search_path.h"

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

}  // namespace vh::app
