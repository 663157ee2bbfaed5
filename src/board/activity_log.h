#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/scan_place.h"
#include "platform/files/reading/open_for_reading.h"
#include "platform/files/reading/text_reader.h"

namespace vh::board {

/// How the lines of an activity log end, told from its data.
enum class LogLineEnds {
  kCrLf,  // a CR stands somewhere in the data: read as it stands, a lone LF is data
  kLf,    // no CR at all before the end of the data: each LF ends a line
};

/// The bytes of `inner` with each LF that does not follow a CR given as
/// CR LF, so that a log whose line ends were converted to LF reads exactly
/// as the BBS wrote it (and one whose later lines still end in CR LF reads
/// those as they stand).
class LfAsCrLfSource : public files::ByteSource {
 public:
  explicit LfAsCrLfSource(std::unique_ptr<files::ByteSource> inner) : inner_(std::move(inner)) {}
  std::size_t Read(char* buffer, std::size_t cap) override;
  std::string Description() const override { return inner_->Description(); }
  /// True once a CR of `inner` itself has been given: from there on a line
  /// end of the bytes is not always one LF of `inner`.
  bool passed_cr() const { return passed_cr_; }

 private:
  std::unique_ptr<files::ByteSource> inner_;
  std::vector<char> scratch_;
  bool passed_cr_ = false;
  bool pending_lf_ = false;  // the LF of a CR LF that did not fit the last read
  bool after_cr_ = false;    // the last byte read from `inner` was a CR
};

/// The activity log, opened for the scan.
struct ActivityLog {
  std::unique_ptr<files::TextReader> reader;
  LogLineEnds line_ends = LogLineEnds::kCrLf;
  /// Where the reader's first byte stands: the log's start, or the place a
  /// ResumeChooser gave.
  ScanPlace start;
  /// A regular file: its descriptor (the reader's, valid while it lives)
  /// and what fstat said of it when it was opened. -1 for anything else.
  int fd = -1;
  struct stat info {};
  /// The adapter of an LF log, else none: it tells whether every line end
  /// the reader meets is one LF of the log.
  const LfAsCrLfSource* lf_source = nullptr;
};

/// Where the scan of a regular log starts when it need not start at the
/// beginning, and the line ends the log had when that place was found.
struct LogResume {
  ScanPlace place;
  LogLineEnds line_ends = LogLineEnds::kCrLf;
};

/// Given the opened log's descriptor (which it may read with pread, not
/// move) and what fstat says of it, says where its scan may start instead
/// of at its first byte, or nothing.
using ResumeChooser = std::function<std::optional<LogResume>(int fd, const struct stat& info)>;

/// The most bytes held in memory to tell the line ends of a log that cannot
/// be read twice (a pipe): a CR LF log shows a CR in its first line, so
/// one with none in this many bytes is read as an LF log.
inline constexpr std::size_t kMaxLineEndLookAhead = 256 * 1024;

/// How a log's bytes reach the reader.
enum class LogReading {
  kMapped,  // a regular file lent in place from a mapped window at a time
  kCopied,  // a regular file only, copied block by block (one of many logs
            // read at once by one process)
};

/// Opens the activity log at path with the errors of OpenForReading (a
/// log not found where a name differing only in case is there: the error
/// of ThrowIfLogInOtherCase), and reads it by its line ends: a log in which no CR stands before the
/// end of its data (its physical end or its first 1Ah) is read as if each LF were CR LF; any other
/// exactly as it stands. A regular file is looked at from its start without moving the reading
/// position: a CR LF log answers in its first line, an LF log is read through once more. A pipe,
/// which cannot be read twice, has its bytes up to the first CR kept in memory and given again; one
/// with no CR in its first kMaxLineEndLookAhead bytes is read as an LF log. A failed read is
/// RunError(kIoFailed). With LogReading::kCopied a regular file is read as a pipe is, block by
/// block: threads that each map windows of their own log would take turns
/// at the process's memory map, and every unmapping stops them all. Such a
/// log was found as a regular file; one that is something else by the time
/// it is opened (a FIFO put in its place) is RunError(kCannotAccess)
/// without waiting for a writer. The path is followed by files::LocateFile:
/// a link planted in a shared directory is files::LinkNotFollowed.
/// `kinds` kRegularOnly refuses at once, without waiting for a writer,
/// anything but a regular file (LogReading::kCopied always does).
/// A regular log is first shown to `resume`: the place it gives is where
/// the reader starts when the log's line ends are still those it names (an
/// LF log is then looked at from that place on, not from its start, for a
/// CR); otherwise the reader starts at the log's first byte.
ActivityLog OpenActivityLog(const std::string& path,
                            LogReading reading = LogReading::kMapped,
                            files::FileKinds kinds = files::FileKinds::kAny,
                            const ResumeChooser& resume = {});

/// How many LFs of the regular file at path a line reader that ends lines
/// at CR keeps as data: an LF without a CR that ends a line right before
/// it. In a log read as CR LF, each such LF joins the line after it to the
/// line before. The file is read through once at the speed of the disk;
/// only one that holds an LF without a CR before it is read again, byte by
/// byte, lines of any length whole. Errors are those of OpenForReading and
/// of reading.
long long CountLfsReadAsData(const std::string& path);

}  // namespace vh::board
