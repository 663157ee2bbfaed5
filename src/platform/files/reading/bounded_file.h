#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vh::files {

/// The most a small file read whole may hold: a configuration, a hide
/// list, a help text.
struct FileBounds {
  std::size_t most_bytes;    // the whole file
  std::size_t longest_line;  // any one line, its CR or LF not counted
};

/// The bounds of a configuration file: setup writes about 450 bytes in
/// lines of 140.
inline constexpr FileBounds kConfigFileBounds = {.most_bytes = 64 * 1024, .longest_line = 4 * 1024};

/// Reads the whole regular file at path, never more than its bounds allow.
/// It is opened as OpenReadableFile(kRegularOnly) opens it: its links
/// followed by LocateFile, without waiting (a FIFO, a device or a socket
/// is refused at once, `cannot open <role> "<path>": it is a FIFO, not a
/// regular file`), with that function's errors. A file of more bytes than
/// the bound is refused before a byte of it is read, with
/// RunError(kCannotAccess) `<role> "<path>" is 200 MB; a <role> is at most
/// 64 KB` ("is more than 64 KB" for one that grows past the bound as it is
/// read); a line longer than the bound (CR, LF or CR LF ends one), with
/// `<role> "<path>" has a line of 5 KB (line 3); a line of a <role> is at
/// most 4 KB`. A read that fails is RunError(kIoFailed), `cannot read
/// <role> "<path>": <reason>`; a signal that asks the program to stop,
/// RunError(kInterrupted).
std::string ReadBoundedFile(const std::string& path,
                            std::string_view role,
                            const FileBounds& bounds);

/// A size as the messages above give it: whole bytes below 1 KB ("200
/// bytes"), else in KB, MB or GB of 1024, rounded up ("65 KB" for 65,537
/// bytes), so a file past a bound never reads as the bound itself.
std::string SizeText(unsigned long long bytes);

}  // namespace vh::files
