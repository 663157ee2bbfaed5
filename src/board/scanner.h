#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/call_record.h"
#include "board/hide_list.h"
#include "board/scan_days.h"
#include "board/scan_place.h"
#include "platform/files/reading/text_reader.h"
#include "platform/system/clock.h"

namespace vh::board {

/// What the scanner does with each completed, not hidden call of today.
using CallHandler = std::function<void(const CallRecord&)>;

/// A record of the scan's days that cannot be read: where, and what is
/// wrong ("the header has no \" at \" after the location").
struct MalformedRecord {
  long long line = 0;  // the line number of the line at fault, from 1 (a log may pass 2^31)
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

/// What a scan notes on its way for a later scan of the same days to start
/// from, and where this one started.
struct ScanTrail {
  /// Where the reader's first byte stands in the log, and what the scan
  /// looks for there (the log's start: nothing before it, a separator).
  ScanPlace start;
  /// The reader's bytes hold a CR before each LF of the log, every line
  /// ending so (a log of LF line ends read as CR LF): the log's offset of
  /// a line start is the reader's less one for each line before it.
  bool crs_added = false;
  /// Found: the place of each day's first header (by the day's index),
  /// the scan there after a separator.
  std::vector<std::optional<ScanPlace>> day_starts;
  /// Found: the last line start the scan passed before any header of the
  /// days (`start` when it passed none), one whose line end before it was
  /// settled (so that no LF written later can join its line to the one
  /// before).
  std::optional<ScanPlace> last_place;
  /// A header of the days stood where the reader could not tell its
  /// offset (NULs dropped before it in its block): nothing found is sure.
  bool lost = false;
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
/// through. With a trail, the scan starts at trail->start (its line count,
/// after a separator or not) and notes where the days' records began.
ScanSummary ScanActivityLog(files::TextReader& log,
                            ScanDays& days,
                            HideList& hide,
                            const CallHandler& on_call,
                            const MalformedHandler& on_malformed = {},
                            ScanTrail* trail = nullptr);

/// ScanActivityLog of today's calls by the clock, failing at the first
/// malformed record: the bulletin's scan.
ScanSummary ScanActivityLog(files::TextReader& log,
                            const system::Clock& clock,
                            HideList& hide,
                            const CallHandler& on_call);

}  // namespace vh::board
