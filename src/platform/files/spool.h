#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/unique_fd.h"

namespace vh::files {

/// The memory a Spool holds records in before it writes them out: records,
/// keys and their places together.
inline constexpr std::size_t kSpoolBudget = 4 * 1024 * 1024;

/// How a Spool keeps its records.
struct SpoolOptions {
  /// Bytes of records, keys and places held in memory; past it they are
  /// sorted and written out as a run.
  std::size_t budget = kSpoolBudget;
  /// How many runs one merge reads at once (at least 2); more are merged
  /// in several passes.
  std::size_t merge_width = 16;
  /// Where the temporary file goes; empty: TemporaryDirectory().
  std::string directory;
};

/// The directory for temporary files: $TMPDIR when it is set and not
/// empty, else /tmp.
std::string TemporaryDirectory();

/// Records, each under a key, taken in any order and handed back in the
/// order of their keys: bytes compared as unsigned, a key before every
/// longer key it begins, records under equal keys in the order they were
/// added. Records that fit the budget never touch a file. Past it, the
/// records held are sorted and written as a run to an unnamed temporary
/// file in the directory (O_TMPFILE; where the file system has none, a
/// named one removed at once), and ForEach merges the runs, merge_width at
/// a time, so memory stays the budget and the merge's buffers (64 KB a
/// run) however many records come. The files go with the spool. Add may
/// be called from several threads at once.
class Spool {
 public:
  explicit Spool(SpoolOptions options = {});
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  /// Adds a record. A temporary file that cannot be made throws
  /// RunError(kCannotAccess) `cannot make temporary file in "DIR": reason`,
  /// one that cannot be written RunError(WriteErrorKind) `cannot write
  /// temporary file in "DIR": reason`; once one has failed, every later
  /// call throws that error again. RunError(kInterrupted) when a signal
  /// asks the program to stop while a run is written.
  void Add(std::string_view key, std::string_view record);

  /// Hands every record added to `each` in the order of their keys; the
  /// views last until `each` returns. Called once, after the last Add.
  /// Reading a run back that fails throws RunError(kIoFailed) `cannot read
  /// temporary file in "DIR": reason`, a merge pass's write as Add's do;
  /// errors of `each` pass through.
  void ForEach(const std::function<void(std::string_view key, std::string_view record)>& each);

  /// How many runs have gone to the temporary file (0: it was never made).
  std::size_t runs_written() const;
  /// How many merge passes wrote their output to a file before the last
  /// one handed the records out.
  std::size_t merge_passes() const;

 private:
  struct Entry {
    std::size_t offset;  // in arena_: the key, then the record
    std::uint32_t key_size;
    std::uint32_t record_size;
  };
  struct Run {
    std::size_t offset;  // in the file
    std::size_t size;
  };
  class RunFile;
  class RunReader;

  void AddLocked(std::string_view key, std::string_view record);
  void SortEntries();
  void WriteRun();
  void MergePass();
  void MergeRuns(const RunFile& file,
                 const std::vector<Run>& runs,
                 const std::function<void(std::string_view, std::string_view)>& each);
  std::string_view KeyOf(const Entry& entry) const;
  std::string_view RecordOf(const Entry& entry) const;

  SpoolOptions options_;
  mutable std::mutex mutex_;
  std::string arena_;
  std::vector<Entry> entries_;
  std::unique_ptr<RunFile> file_;  // made at the first run
  std::vector<Run> runs_;
  std::size_t runs_written_ = 0;
  std::size_t merge_passes_ = 0;
  std::exception_ptr failure_;  // what stopped a run being written
};

}  // namespace vh::files
