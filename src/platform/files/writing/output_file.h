#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/files/writing/byte_sink.h"
#include "platform/files/writing/replacing_writer.h"

namespace vh::files {

/// Opens `path` for a program's output file. A character device or a FIFO
/// (/dev/null, /dev/stdout on a pipe or a terminal, a named pipe) is written
/// into as it stands, never created, truncated or replaced; opening a FIFO
/// waits for its reader, and a signal that asks the program to stop ends
/// the wait (RunError(kInterrupted)). A regular file, or a path where none
/// exists yet, is replaced whole by a ReplacingWriter with `options`.
/// Anything else (a socket, a block device, a directory) and a link that is
/// not followed (see LocateFile) are refused: RunError(kCannotAccess)
/// with the cause `cannot write <role> "<path>": <reason>`, nothing written.
std::unique_ptr<ByteSink> OpenOutputFile(const std::string& path,
                                         std::string_view role,
                                         const ReplaceOptions& options = {});

}  // namespace vh::files
