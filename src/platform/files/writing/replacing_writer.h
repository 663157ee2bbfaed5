#pragma once

// Writing a file. The entrance is ReplacingWriter: a ByteSink (byte_sink.h)
// whose bytes replace the file only when complete, through a temporary
// file beside it (replacement_file.h, its file operations replace_disk.h).
// OpenOutputFile (output_file.h) takes an output that may also be a device
// or a pipe, written into by a StreamWriter (stream_writer.h); write_all.h
// writes a whole buffer to a descriptor.

#include <span>
#include <string>
#include <string_view>

#include "platform/files/place/file_place.h"
#include "platform/files/writing/byte_sink.h"
#include "platform/files/writing/replacement_file.h"

namespace vh::files {

/// How a ReplacingWriter writes.
struct ReplaceOptions {
  /// Write to an unnamed temporary file where the file system has them;
  /// false takes the named one everywhere (to test that fallback).
  bool unnamed_temporary = true;
  /// The file operations it is made of; null for the file system itself
  /// (a test gives one that records them or fails).
  ReplaceDisk* disk = nullptr;
};

/// Why the place located for `path` may not be replaced by a new file: a
/// link on the way that is not followed, a directory, or an existing entry
/// that is not a regular file ("it is a FIFO, not a regular file"), which is
/// left as it is. Empty when it may be replaced, or when locating failed on
/// the way (`result.error` says why; writing reports it).
std::string ReplaceRefusal(const FilePlaceResult& result);

/// Writes a file so that it replaces the old one only when complete: the
/// bytes go to a temporary file in the target's own directory, and Commit()
/// flushes, syncs and renames it over the target. Until then the old file
/// stays byte for byte as it was; a writer destroyed without Commit() (an
/// error, an interruption) removes its temporary file, and one killed
/// outright leaves none where the file system has unnamed temporary files
/// (see ReplacementFile); elsewhere the next writer of the same file removes
/// what a killed one left.
///
/// The path's links are followed as LocateFile does, so a link
/// planted in a shared directory is refused; the final target is replaced
/// and the links stay. The new file keeps the old one's permission bits
/// (and owner and group where the process may set them); a new file gets
/// 0666 less the umask. Failures are RunError(kCannotAccess, kDiskFull or
/// kIoFailed) with a cause `cannot write <role> "<path>": <reason>`.
class ReplacingWriter : public ByteSink {
 public:
  ReplacingWriter(const std::string& path,
                  std::string_view role,
                  const ReplaceOptions& options = {});
  /// Writes to the place already located for `path`.
  ReplacingWriter(FilePlaceResult located,
                  const std::string& path,
                  std::string_view role,
                  const ReplaceOptions& options = {});
  ~ReplacingWriter() override;
  ReplacingWriter(const ReplacingWriter&) = delete;
  ReplacingWriter& operator=(const ReplacingWriter&) = delete;

  /// Appends bytes (buffered).
  void Write(std::string_view bytes) override;
  /// Flushes, syncs and renames into place, then syncs the directory, so
  /// the new file survives a power cut once Commit returns. After it the
  /// writer is spent.
  void Commit() override;
  /// True while the temporary file has no name (for tests).
  bool unnamed_temporary() const { return temp_.unnamed(); }
  /// The temporary file's name in the target's directory while it has one
  /// (for tests), else empty.
  const std::string& temp_name() const { return temp_.temp_name(); }

 private:
  friend void CommitTogether(std::span<ReplacingWriter* const> writers);
  struct Together;  // CommitTogether's steps
  void RequireOpen() const;
  // Commit's steps: the file made ready (flushed, synced, its mode), put in
  // place, its directory synced (0 or the errno).
  void Ready();
  void Install();
  int SyncDirectory();
  void FlushBuffer();
  void Abort() noexcept;

  [[noreturn]] void Fail(int error);

  std::string path_;  // as the sysop gave it, for messages
  std::string role_;
  ReplaceDisk& disk_;
  FilePlace place_;
  ReplacementFile temp_;
  bool open_ = false;
  std::string buffer_;
};

/// Commits every writer's file together, so that either all of them
/// replace their old files or none does: each is written out and synced
/// first (on threads of their own, their waits on the disk overlapping);
/// then each old file is kept under a second name, the new files are
/// renamed into place one after another, and only then the second names
/// go and each directory is synced once. A failure before the renames
/// replaces nothing; a rename that fails puts back the old files already
/// replaced. The error is the writer's (`cannot write <role> "<path>":
/// <reason>`), the first in order of those that failed before the
/// renames, ending in " (nothing is replaced)" after a failed rename, or
/// naming each file whose old one could not be put back. An old file that
/// cannot have a second name (a file system without hard links) is
/// replaced after those that can. Every writer is spent after it.
void CommitTogether(std::span<ReplacingWriter* const> writers);

/// The file a ReplacingWriter on path would replace: the path with its
/// symbolic links followed as LocateFile follows them (a dangling one
/// to the path it points to); the path as it stands where they cannot be.
std::string ReplacementTarget(const std::string& path);
/// Throws what a ReplacingWriter on path would throw before its first byte
/// (an empty path, a link that is not followed, a directory or special file,
/// a directory that does not exist or may not be written), without making
/// any file. Used to tell what a run would do.
void CheckReplaceable(const std::string& path, std::string_view role);

}  // namespace vh::files
