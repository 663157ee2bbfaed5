#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dos/replacement_file.h"
#include "platform/dos/text_reader.h"
#include "platform/dos/unique_fd.h"
#include "platform/dos/write_place.h"

namespace vh::dos {

/// Opens the file at path for reading. `role` names it in the error message
/// ("configuration file", "activity log", "hide list"). A directory, a file
/// that cannot be opened or read is RunError(kFileNotFound or
/// kPathFileAccess) with the cause `cannot open <role> "<path>": <reason>`;
/// a path that looks like a DOS path (a drive letter, backslashes) adds a
/// hint that Linux paths are needed.
std::unique_ptr<TextReader> OpenForReading(const std::string& path, std::string_view role);
/// Opens the file at path for reading with the checks and errors of
/// OpenForReading, and returns its descriptor, which the caller closes.
int OpenReadableFile(const std::string& path, std::string_view role);
/// The path made absolute against the working directory and normalised,
/// links kept, for telling the sysop where a file is; as it stands when the
/// working directory cannot be told.
std::string AbsolutePath(const std::string& path);
/// `role "path"`, the way error messages name a file.
std::string QuotedFileName(std::string_view role, const std::string& path);

/// Identity of a file on disk, to tell whether two paths name one file.
struct FileId {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool exists = false;
};
/// The device and inode of the file a path names (following links);
/// exists is false when it cannot be stat'ed.
FileId IdentifyFile(const std::string& path);

/// Where written bytes go: a file being replaced, or memory in tests.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Appends bytes. Throws RunError when they cannot be written.
  virtual void Write(std::string_view bytes) = 0;
  /// Appends bytes and CR LF.
  void WriteLine(std::string_view bytes);
  /// The output is complete: make it visible (a file is renamed into place).
  virtual void Commit() = 0;
};

/// A sink that collects the bytes in a string.
class MemorySink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  void Commit() override { committed_ = true; }
  const std::string& bytes() const { return bytes_; }
  bool committed() const { return committed_; }

 private:
  std::string bytes_;
  bool committed_ = false;
};

/// How a ReplacingWriter writes.
struct ReplaceOptions {
  /// Write to an unnamed temporary file where the file system has them;
  /// false takes the named one everywhere (to test that fallback).
  bool unnamed_temporary = true;
};

/// Why the place located for `path` may not be replaced by a new file: a
/// link on the way that is not followed, a directory, or an existing entry
/// that is not a regular file ("it is a FIFO, not a regular file"), which is
/// left as it is. Empty when it may be replaced, or when locating failed on
/// the way (`result.error` says why; writing reports it).
std::string ReplaceRefusal(const WritePlaceResult& result);

/// Writes a file so that it replaces the old one only when complete: the
/// bytes go to a temporary file in the target's own directory, and Commit()
/// flushes, syncs and renames it over the target. Until then the old file
/// stays byte for byte as it was; a writer destroyed without Commit() (an
/// error, an interruption) removes its temporary file, and one killed
/// outright leaves none where the file system has unnamed temporary files
/// (see ReplacementFile); elsewhere the next writer of the same file removes
/// what a killed one left.
///
/// The path's links are followed as LocateWritePlace does, so a link
/// planted in a shared directory is refused; the final target is replaced
/// and the links stay. The new file keeps the old one's permission bits
/// (and owner and group where the process may set them); a new file gets
/// 0666 less the umask. Failures are RunError(kPathFileAccess, kDiskFull or
/// kDeviceIo) with a cause `cannot write <role> "<path>": <reason>`.
class ReplacingWriter : public ByteSink {
 public:
  ReplacingWriter(const std::string& path, std::string_view role,
                  const ReplaceOptions& options = {});
  /// Writes to the place already located for `path`.
  ReplacingWriter(WritePlaceResult located, const std::string& path, std::string_view role,
                  const ReplaceOptions& options = {});
  ~ReplacingWriter() override;
  ReplacingWriter(const ReplacingWriter&) = delete;
  ReplacingWriter& operator=(const ReplacingWriter&) = delete;

  /// Appends bytes (buffered).
  void Write(std::string_view bytes) override;
  /// Flushes, syncs and renames into place. After it the writer is spent.
  void Commit() override;
  /// True while the temporary file has no name (for tests).
  bool unnamed_temporary() const { return temp_.unnamed(); }
  /// The temporary file's name in the target's directory while it has one
  /// (for tests), else empty.
  const std::string& temp_name() const { return temp_.temp_name(); }

 private:
  void FlushBuffer();
  void Abort() noexcept;

  [[noreturn]] void Fail(int error);

  std::string path_;  // as the sysop gave it, for messages
  std::string role_;
  WritePlace place_;
  ReplacementFile temp_;
  bool open_ = false;
  std::string buffer_;
};

/// The file a ReplacingWriter on path would replace: the path with its
/// symbolic links followed as LocateWritePlace follows them (a dangling one
/// to the path it points to); the path as it stands where they cannot be.
std::string ReplacementTarget(const std::string& path);
/// Throws what a ReplacingWriter on path would throw before its first byte
/// (an empty path, a link that is not followed, a directory or special file,
/// a directory that does not exist or may not be written), without making
/// any file. Used to tell what a run would do.
void CheckReplaceable(const std::string& path, std::string_view role);

/// Thrown when the reader of a pipe has gone (`... | head`).
struct BrokenPipe : std::exception {
  const char* what() const noexcept override { return "the reader of the pipe has gone"; }
};

/// Writes to a descriptor in large blocks: one that stays open (standard
/// output), or one the writer owns and closes (a device or FIFO written
/// into). Failures are RunError with a cause naming `role`; a pipe whose
/// reader has gone is BrokenPipe.
class StreamWriter : public ByteSink {
 public:
  StreamWriter(int fd, std::string role) : fd_(fd), role_(std::move(role)) {}
  StreamWriter(UniqueFd owned, std::string role)
      : fd_(owned.get()), owned_(std::move(owned)), role_(std::move(role)) {}
  void Write(std::string_view bytes) override;
  /// Writes what is buffered.
  void Commit() override;

 private:
  void Flush();
  int fd_;
  UniqueFd owned_;
  std::string role_;
  std::string buffer_;
};

/// Finds `name` in directory `dir`: the exact name if it exists, else the
/// first entry whose name matches ignoring the case of a to z. Returns the
/// path to open, or dir/name when nothing matches (so opening it fails with
/// the usual message).
std::string FindFileAnyCase(const std::string& dir, std::string_view name);

}  // namespace vh::dos
