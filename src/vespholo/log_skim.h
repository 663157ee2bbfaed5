#pragma once

#include <cstddef>
#include <string_view>

#include "vespholo/log_event_search.h"
#include "vespholo/search_path.h"
#include "vespholo/today_text.h"

namespace vh::app {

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
