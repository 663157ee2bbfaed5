#pragma once

#include <cstddef>
#include <string_view>

#include "board/log_event_search.h"
#include "board/scan_days.h"
#include "board/search_path.h"

namespace vh::board {

/// Why a skim stopped before a line.
enum class SkimStop {
  kViewEnd,     // the line is not whole in the bytes (or its CR is their last)
  kDayHeader,   // a header candidate ending with a date of the scan's days (already asked)
  kDataLf,      // the line holds an LF as data: the line reader's subtle rules
  kNulOrCtrlZ,  // the line holds a NUL (to drop) or a Ctrl-Z (the end of the data)
};

/// What a skim passed over.
struct Skim {
  std::size_t consumed = 0;                            // bytes of whole lines from the start
  std::size_t lines = 0;                               // how many lines those are
  LogEventWanted wanted = LogEventWanted::kSeparator;  // what is awaited after them
  SkimStop stop = SkimStop::kViewEnd;
};

/// Passes over the whole lines at the start of bytes (which start a line)
/// that the scan reads and drops: awaiting the separator, lines without it;
/// awaiting "READY FOR CALLS" or a header of the scan's days, lines without
/// the first that are no such header (IsHeaderOfScanDays). A separator line
/// moves on to awaiting READY FOR CALLS or a header, a READY FOR CALLS line
/// back to the separator, exactly as reading the lines one by one would.
/// days is asked for each dated line end passed over or stopped at (today's
/// asks the clock each time). Stops before a line
/// it cannot decide alone, saying why (the line reader takes it), and never
/// passes a NUL or 1Ah byte. One vector pass over the bytes where the
/// processor has AVX2.
Skim SkimLines(std::string_view bytes, LogEventWanted wanted, ScanDays& days);

/// SkimLines on the given path (for tests and benchmarks); a path this
/// processor does not take is replaced by FastestSearchPath().
Skim SkimLines(SearchPath path, std::string_view bytes, LogEventWanted wanted, ScanDays& days);

}  // namespace vh::board
