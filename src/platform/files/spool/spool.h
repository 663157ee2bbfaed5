#pragma once

// The spool. The entrance is Spool: records under keys, added in any order
// (from several threads, by SpoolBatch) and handed back in key order in
// bounded memory, through runs sorted into an unnamed temporary file.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/place/unique_fd.h"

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
  std::size_t merge_width = 64;
  /// Where the temporary file goes; empty: TemporaryDirectory().
  std::string directory;
};

/// How many bytes of records a SpoolBatch gathers before it hands them on.
inline constexpr std::size_t kSpoolBatch = 32 * 1024;

class Spool;

/// Records one thread gathers for a spool and adds to it together: one
/// lock for many records, so threads that add at once seldom wait for
/// each other. It holds no more than kSpoolBatch bytes (and one record
/// beyond) before it hands them on.
class SpoolBatch {
 public:
  explicit SpoolBatch(Spool& spool) : spool_(&spool) {}

  /// Adds a record to the batch; the batch goes to the spool once it is
  /// full, with the errors of Spool::Add.
  void Add(std::string_view key, std::string_view record);
  /// Hands what the batch holds to the spool, and gives its memory back.
  void Flush();
  /// Forgets what the batch holds.
  void Clear();

 private:
  friend class Spool;
  Spool* spool_;
  std::string bytes_;  // each record's key, then the record
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes_;  // each record's key and record size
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
  /// Adds the records of the batch in their order, as Add does, and
  /// empties it.
  void Add(SpoolBatch& batch);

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
  // In the file, which may outgrow a 32-bit size_t.
  struct Run {
    std::uint64_t offset;
    std::uint64_t size;
  };
  class RunFile;
  class RunReader;

  // Runs `add` under the lock; its error stops every later Add.
  void Guarded(const std::function<void()>& add);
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
