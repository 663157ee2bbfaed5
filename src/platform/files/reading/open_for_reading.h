#pragma once

// Reading a file. The entrance is OpenForReading: it finds the file by
// LocateFile (platform/files/place), opens it and hands back a TextReader
// (text_reader.h), whose lines and items come from mapped windows or blocks
// (file_windows.h); OpenReadableFile gives the descriptor instead.

#include <memory>
#include <string>
#include <string_view>

#include "platform/failure/run_error.h"
#include "platform/files/reading/text_reader.h"

namespace vh::files {

/// The RunError(kCannotAccess) of a file reached through a symbolic link
/// that is not followed (see LocateFile): someone else chose where it
/// leads.
class LinkNotFollowed : public RunError {
 public:
  LinkNotFollowed(const std::string& cause, std::string refusal)
      : RunError(ErrorKind::kCannotAccess, cause), refusal_(std::move(refusal)) {}
  /// Which link, and why it is not followed.
  const std::string& refusal() const { return refusal_; }

 private:
  std::string refusal_;
};

/// The RunError(kCannotAccess) of a file that could not be opened because
/// the process (EMFILE) or the system (ENFILE) has no descriptor left: it
/// can be opened once another file is closed.
class NoDescriptorLeft : public RunError {
 public:
  using RunError::RunError;
};

/// Opens the file at path for reading. `role` names it in the error message
/// ("configuration file", "activity log", "hide list"). The path is
/// followed by LocateFile, so a link planted in a shared directory is
/// refused (LinkNotFollowed). A directory, a file that cannot be opened or
/// read is RunError(kFileNotFound or kCannotAccess) with the cause `cannot
/// open <role> "<path>": <reason>`; a path that looks like a DOS path (a
/// drive letter, backslashes) adds a hint that Linux paths are needed.
std::unique_ptr<TextReader> OpenForReading(const std::string& path, std::string_view role);

/// What OpenReadableFile takes.
enum class FileKinds {
  kAny,          // any file but a directory; opening a FIFO waits for its writer
  kRegularOnly,  // a regular file; anything else fails at once, without waiting:
                 // `it is a FIFO, not a regular file`
};

/// Opens the file at path for reading with the checks and errors of
/// OpenForReading, and returns its descriptor, which the caller closes.
int OpenReadableFile(const std::string& path,
                     std::string_view role,
                     FileKinds kinds = FileKinds::kAny);

}  // namespace vh::files
