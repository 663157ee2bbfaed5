#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "board/call_record.h"
#include "board/hide_list.h"
#include "board/scan_days.h"
#include "platform/files/reading/text_reader.h"
#include "platform/system/clock.h"

namespace vh::board {

/// What the scanner does with each completed, not hidden call of today.
using CallHandler = std::function<void(const CallRecord&)>;

/// A record of the scan's days that cannot be read: where, and what is
/// wrong ("the header has no \" at \" after the location").
struct MalformedRecord {
  long line = 0;  // the line number of the line at fault, from 1
  std::string cause;
};

/// What the scanner does with a malformed record it leaves out; none makes
/// the first one end the scan.
using MalformedHandler = std::function<void(const MalformedRecord&)>;

/// What a scan learned beside the calls it handed on.
struct ScanSummary {
  long hidden = 0;            // records of today whose caller the hide list kept out
  bool call_on_line = false;  // the log ends inside a record of today, not hidden
};

/// Walks the activity log from its current line to its end, with constant
/// memory. Every record whose header is one of `days` (IsHeaderOfScanDays;
/// today's asks the clock for each header candidate) and whose caller is
/// not hidden goes to on_call at once when it reaches its sign-off line,
/// its `day` the header's. A record still open at the end of the log is
/// dropped (call_on_line says so). The hide list is asked once per record
/// of the days.
/// A malformed record of the days (a header without "[" after the time, a
/// remote header without " at " or " bps ", a local one without " on ", a
/// sign-off line without " with " after the minutes) goes to on_malformed
/// and is left out; without one it throws RunError(kBadCut) with a cause
/// that names the log (its description, `activity log "x"`) and the line:
/// `activity log "x" line N: today's header has no ...` ("the header" for
/// a window). Errors of the reader, the hide list and the handlers pass
/// through.
ScanSummary ScanActivityLog(files::TextReader& log,
                            ScanDays& days,
                            HideList& hide,
                            const CallHandler& on_call,
                            const MalformedHandler& on_malformed = {});

/// ScanActivityLog of today's calls by the clock, failing at the first
/// malformed record: the bulletin's scan.
ScanSummary ScanActivityLog(files::TextReader& log,
                            const system::Clock& clock,
                            HideList& hide,
                            const CallHandler& on_call);

}  // namespace vh::board
