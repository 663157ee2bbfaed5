#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dos/text_reader.h"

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

/// Writes a file so that it replaces the old one only when complete: the
/// bytes go to a temporary file in the target's own directory, and Commit()
/// flushes, closes and renames it over the target. Until then the old file
/// stays byte for byte as it was; a writer destroyed without Commit() (an
/// error, an interruption) removes its temporary file.
///
/// The new file keeps the old one's permission bits (and owner and group
/// where the process may set them); a new file gets 0666 less the umask. A
/// target that is a symbolic link has its final target replaced; the link
/// stays. Failures are RunError(kPathFileAccess, kDiskFull or kDeviceIo)
/// with a cause naming `role` and the path.
class ReplacingWriter : public ByteSink {
 public:
  ReplacingWriter(const std::string& path, std::string_view role);
  ~ReplacingWriter();
  ReplacingWriter(const ReplacingWriter&) = delete;
  ReplacingWriter& operator=(const ReplacingWriter&) = delete;

  /// Appends bytes (buffered).
  void Write(std::string_view bytes) override;
  /// Flushes, closes and renames into place. After it the writer is spent.
  void Commit() override;
  /// The temporary file's path (for tests), empty once committed or removed.
  const std::string& temp_path() const { return temp_path_; }

 private:
  void FlushBuffer();
  void Abort() noexcept;

  [[noreturn]] void Fail(int error);

  std::string path_;         // as the sysop gave it, for messages
  std::string target_;       // the final (link-resolved) path
  std::string role_;
  std::string temp_path_;
  int fd_ = -1;
  std::string buffer_;
};

/// The file a ReplacingWriter on path would replace: the path with its
/// symbolic links followed (a dangling one to the path it points to).
std::string ReplacementTarget(const std::string& path);
/// Throws what a ReplacingWriter on path would throw before its first byte
/// (an empty path, a directory, a directory that does not exist or may not
/// be written), without making any file. Used to tell what a run would do.
void CheckReplaceable(const std::string& path, std::string_view role);

/// Thrown when the reader of a pipe has gone (`... | head`).
struct BrokenPipe {};

/// Writes to a descriptor that stays open, standard output say, in large
/// blocks. Failures are RunError with a cause naming `role`; a pipe whose
/// reader has gone is BrokenPipe.
class StreamWriter : public ByteSink {
 public:
  StreamWriter(int fd, std::string role) : fd_(fd), role_(std::move(role)) {}
  void Write(std::string_view bytes) override;
  /// Writes what is buffered.
  void Commit() override;

 private:
  void Flush();
  int fd_;
  std::string role_;
  std::string buffer_;
};

/// Finds `name` in directory `dir`: the exact name if it exists, else the
/// first entry whose name matches ignoring the case of a to z. Returns the
/// path to open, or dir/name when nothing matches (so opening it fails with
/// the usual message).
std::string FindFileAnyCase(const std::string& dir, std::string_view name);

}  // namespace vh::dos
