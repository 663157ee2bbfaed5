#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/files/text_reader.h"

namespace vh::files {

/// Opens the file at path for reading. `role` names it in the error message
/// ("configuration file", "activity log", "hide list"). A directory, a file
/// that cannot be opened or read is RunError(kFileNotFound or
/// kCannotAccess) with the cause `cannot open <role> "<path>": <reason>`;
/// a path that looks like a DOS path (a drive letter, backslashes) adds a
/// hint that Linux paths are needed.
std::unique_ptr<TextReader> OpenForReading(const std::string& path, std::string_view role);
/// What OpenReadableFile takes.
enum class FileKinds {
  kAny,          // any file but a directory; opening a FIFO waits for its writer
  kRegularOnly,  // a regular file; anything else fails at once
};

/// Opens the file at path for reading with the checks and errors of
/// OpenForReading, and returns its descriptor, which the caller closes.
int OpenReadableFile(const std::string& path,
                     std::string_view role,
                     FileKinds kinds = FileKinds::kAny);
}  // namespace vh::files
