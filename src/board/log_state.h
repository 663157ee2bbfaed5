#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/activity_log.h"
#include "board/scan_place.h"
#include "platform/files/place/file_identity.h"

namespace vh::board {

/// How many of a log's first bytes one fingerprint covers, and how many
/// before a place (the scan's start, the end of what it read) the others.
inline constexpr std::uint64_t kHeadPrintSize = 4 * 1024;
inline constexpr std::uint64_t kNearPrintSize = 64 * 1024;

/// What tells a log's bytes unchanged since a scan read them: a hash of
/// its first kHeadPrintSize bytes, of the kNearPrintSize bytes before the
/// place the next scan starts, and of the kNearPrintSize bytes before the
/// end the scan read to (fewer where the log has fewer).
struct LogPrints {
  std::uint64_t head = 0;
  std::uint64_t before = 0;
  std::uint64_t tail = 0;

  bool operator==(const LogPrints&) const = default;
};

/// The prints of the regular file open at fd for a scan that read `size`
/// bytes and whose next scan starts at `start`, read with pread (the
/// offset does not move). Empty when any of those bytes cannot be read
/// (the file is now shorter).
std::optional<LogPrints> TakeLogPrints(int fd, std::uint64_t size, std::uint64_t start);

/// What one scan of a log by one set of days leaves for the next scan by
/// the same days: where each day's first record began, or, with none yet,
/// the last place it passed. A scan from there meets every record of those
/// days that a scan from the log's start meets, while the bytes before it
/// are those this scan read (the prints say so).
struct DaysScan {
  std::vector<std::string> days;  // the scan's days as the log writes them ("01/03/27"), by index
  std::uint64_t size = 0;         // the log's bytes the scan read
  LogLineEnds line_ends = LogLineEnds::kCrLf;
  std::vector<std::optional<ScanPlace>> day_starts;  // by day index; after a separator each
  std::optional<ScanPlace> last_place;               // only where no day has a start
  LogPrints prints;

  /// Where the next scan starts: the first of the day starts, else the
  /// last place.
  ScanPlace Start() const;
  /// The index of the day whose record begins at Start(), or -1 (the last place).
  int StartDay() const;

  bool operator==(const DaysScan&) const = default;
};

/// What is kept of one log: which file it is, and a DaysScan for each set
/// of days read lately (the bulletin's today, the statistics' window),
/// newest first.
struct LogState {
  std::string log_path;  // absolute, as the configuration leads to it
  files::FileIdentity file;
  std::vector<DaysScan> scans;

  bool operator==(const LogState& other) const {
    return log_path == other.log_path && file.device == other.file.device &&
           file.inode == other.file.inode && scans == other.scans;
  }
};

/// The most scans a state keeps, and the most bytes a state file may have.
inline constexpr std::size_t kMaxStateScans = 4;
inline constexpr std::size_t kMaxStateBytes = 128 * 1024;

/// The text of a state file: a line naming its format and version, the
/// log, the scans, and a last line with a hash of all before it.
std::string FormatLogState(const LogState& state);

/// A state file's bytes read back, or why they are none this version
/// wrote whole ("written by another version", "damaged").
struct LogStateRead {
  std::optional<LogState> state;
  std::string why_not;
};

/// Reads the bytes FormatLogState wrote: every line and number is checked
/// (a place past the end read, a day index out of range, more than
/// kMaxStateScans scans or kMaxStateBytes bytes), and the hash. Never
/// throws on any bytes.
LogStateRead ParseLogState(std::string_view bytes);

}  // namespace vh::board
