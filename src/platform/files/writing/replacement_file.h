#pragma once

#include <string>
#include <string_view>

#include "platform/files/place/unique_fd.h"
#include "platform/files/writing/replace_disk.h"

namespace vh::files {

/// The temporary file that a replacement is written to, in the directory of
/// the entry it will replace. Where the file system allows it the file has
/// no name until it is complete (O_TMPFILE), so a run killed while writing
/// leaves nothing behind; elsewhere it is named ".NAME.XXXXXX" beside NAME,
/// and a later run removes it (RemoveStaleTemporaries). Either way the file
/// is held under an exclusive flock from before it has a name until it is
/// closed, which is how a live writer's file is told from a dead one's.
/// Failures are returned as an errno value, 0 for success.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  /// Discards a file not installed.
  ~ReplacementFile() { Discard(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  /// Opens the temporary file for writing in `dir` (a directory descriptor)
  /// for the entry `name`, with mode 0600, through `disk`, which Install
  /// uses as well. `unnamed` false takes the named file even where an
  /// unnamed one would do.
  int Open(ReplaceDisk& disk, int dir, const std::string& name, bool unnamed);
  /// The descriptor to write to, -1 once installed or discarded.
  int fd() const { return fd_.get(); }
  /// True when the file has no name yet.
  bool unnamed() const { return unnamed_; }
  /// The temporary file's name in the directory, empty while it has none.
  const std::string& temp_name() const { return temp_name_; }
  /// Puts the file in the place of the entry at once (a rename, after
  /// linking an unnamed file to a temporary name), then closes it.
  int Install();
  /// Closes the file and removes its temporary name, and the old file's
  /// second name (KeepOld) if it has one. Never fails.
  void Discard() noexcept;

  /// Before Install: gives the old file at the entry, when there is a
  /// regular one, a second name ".NAME.old.XXXXXX" beside it, held locked
  /// until it goes, so that PutBack can bring it back once the entry is
  /// replaced. 0 when it is kept or there is none to keep.
  int KeepOld();
  /// After Install: puts the old file back at the entry (or, when there
  /// was none, removes the new one from it). An old file that could not be
  /// kept gives KeepOld's error.
  int PutBack();
  /// Removes the old file's second name, once the new file is there to
  /// stay.
  void DropKept() noexcept;

 private:
  int LinkUnnamed();

  ReplaceDisk* disk_ = &RealReplaceDisk();
  int dir_ = -1;
  std::string name_;
  UniqueFd fd_;
  bool unnamed_ = false;
  std::string temp_name_;
  bool had_old_ = false;   // KeepOld found a regular file at the entry
  int keep_error_ = 0;     // why it could not be kept, when it could not
  std::string kept_name_;  // the old file's second name, while it has one
  UniqueFd kept_lock_;     // the old file, locked while it is kept
};

/// True when `entry` is a temporary name of the pattern ReplacementFile
/// gives files that replace `name`.
bool IsTemporaryNameOf(std::string_view entry, std::string_view name);
/// True when `entry` is a second name of the pattern KeepOld gives the old
/// file at `name`.
bool IsKeptNameOf(std::string_view entry, std::string_view name);

/// Removes from `dir` every file with a temporary name for `name` that is
/// as a writer leaves it (a regular file of the effective user's, with one
/// link and no permission beyond its owner's reading and writing), and
/// every old file's second name that is a regular file of the effective
/// user's, when no process holds it locked: each was left by a run killed
/// while writing, or while replacing files together. Files it cannot read
/// or lock are left alone.
void RemoveStaleTemporaries(int dir, const std::string& name);

}  // namespace vh::files
