#pragma once

#include <functional>
#include <string_view>

#include "platform/files/text_reader.h"
#include "platform/system/clock.h"
#include "vespholo/call_record.h"
#include "vespholo/hide_list.h"

namespace vh::app {

/// Position (1-based) of the last occurrence of pattern in text, overlapping
/// occurrences included, or 0 when there is none.
long LastPos(std::string_view text, std::string_view pattern);

/// What the scanner does with each completed, not hidden call of today.
using CallHandler = std::function<void(const CallRecord&)>;

/// What a scan learned beside the calls it handed on.
struct ScanSummary {
  long hidden = 0;            // records of today whose caller the hide list kept out
  bool call_on_line = false;  // the log ends inside a record of today, not hidden
};

/// Walks the activity log from its current line to its end, with constant
/// memory. Every record whose header ends with today's date (asked of the
/// clock for each header candidate) and whose caller is not hidden goes to
/// on_call at once when it reaches its sign-off line. A record still open
/// at the end of the log is dropped (call_on_line says so). The hide list
/// is asked once per record of today.
/// Throws RunError(kBadCut) for a header of today without "["
/// after the time, a remote header without " at " or " bps ", a local one
/// without " on ", or a sign-off line without " with " after the minutes;
/// the cause names the log (its description, `activity log "x"`) and the
/// line. Errors of the reader, the hide list and
/// on_call pass through.
ScanSummary ScanActivityLog(files::TextReader& log,
                            const system::Clock& clock,
                            HideList& hide,
                            const CallHandler& on_call);

}  // namespace vh::app
