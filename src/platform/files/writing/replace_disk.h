#pragma once

#include <string>
#include <string_view>

#include "platform/files/place/unique_fd.h"

namespace vh::files {

/// A descriptor just opened, or the errno of the failed open.
struct OpenedFile {
  UniqueFd fd;
  int error = 0;
};

/// The file operations that replacing a file is made of, in the order a
/// replacement makes them: open the temporary file, write it, sync it, link
/// it in (an unnamed one), rename it over the old file and sync the
/// directory. Several files replaced together also keep each old file
/// under a second name until all are in place, put the old ones back when
/// one fails, and remove those names at the end. A replacement only ever
/// reaches the disk through these, so a test can record their order or
/// make one of them fail as a full disk or a dying device would. Each
/// returns 0 or an errno value. RealReplaceDisk() is the file system.
class ReplaceDisk {
 public:
  virtual ~ReplaceDisk() = default;
  /// A new file without a name in directory `dir`, open for writing,
  /// mode 0600 (O_TMPFILE).
  virtual OpenedFile OpenUnnamed(int dir) = 0;
  /// The new file `name` in `dir`, open for writing, mode 0600; EEXIST when
  /// the name is taken, and a link there is never followed.
  virtual OpenedFile CreateNamed(int dir, const std::string& name) = 0;
  /// Writes all the bytes, as WriteAll with OnSignal::kStopWhenAsked
  /// (which may throw RunError(kInterrupted)).
  virtual int Write(int fd, std::string_view bytes) = 0;
  /// Puts the file's data on the disk (fsync).
  virtual int Sync(int fd) = 0;
  /// Gives the unnamed file open as `fd` the name `name` in `dir`; EEXIST
  /// when the name is taken.
  virtual int Link(int fd, int dir, const std::string& name) = 0;
  /// Renames `from` to `to` within `dir`, replacing what `to` named.
  virtual int Rename(int dir, const std::string& from, const std::string& to) = 0;
  /// Puts the entries of directory `dir` (an O_PATH descriptor will do) on
  /// the disk, so that a rename in it survives a power cut.
  virtual int SyncDirectory(int dir) = 0;
  /// Gives the entry `name` in `dir` the second name `second` there (a
  /// hard link, never through a symbolic link); EEXIST when it is taken.
  virtual int LinkName(int dir, const std::string& name, const std::string& second) = 0;
  /// Removes the name `name` from `dir`.
  virtual int Remove(int dir, const std::string& name) = 0;
};

/// The file system itself: the only ReplaceDisk the programs use.
ReplaceDisk& RealReplaceDisk();

}  // namespace vh::files
