/*
 * Reads a small file whole into a string, holding it to a bound on its size and one on its longest
 * line. ReadBoundedFile compares the size fstat reports first, then the count of bytes really
 * read, and hands the bytes to CheckLines last. Every breach is thrown as a RunError with its
 * sizes worded by SizeText, so a caller gets the complete content or none.
 */
#include "platform/files/reading/bounded_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/failure/run_error.h"
#include "platform/files/place/file_names.h"
#include "platform/files/place/unique_fd.h"
#include "platform/files/reading/open_for_reading.h"
#include "platform/system/process.h"

namespace vh::files {
namespace {

[[noreturn]] void ThrowTooLarge(std::string_view role,
                                const std::string& path,
                                const std::string& size,
                                const FileBounds& bounds) {
  throw RunError(ErrorKind::kCannotAccess, QuotedFileName(role, path) + " is " + size + "; a " +
                                               std::string(role) + " is at most " +
                                               SizeText(bounds.most_bytes));
}

// Refuses the first line longer than the bound.
void CheckLines(std::string_view bytes,
                std::string_view role,
                const std::string& path,
                const FileBounds& bounds) {
  std::size_t line = 1;
  std::size_t start = 0;
  // An empty file, or the end after a final line end, makes one more pass with a line of 0 bytes;
  // the step past the end then stops the loop.
  while (start <= bytes.size()) {
    const std::size_t end = std::min(bytes.find_first_of("\r\n", start), bytes.size());
    if (end - start > bounds.longest_line) {
      throw RunError(ErrorKind::kCannotAccess,
                     QuotedFileName(role, path) + " has a line of " + SizeText(end - start) +
                         " (line " + std::to_string(line) + "); a line of a " + std::string(role) +
                         " is at most " + SizeText(bounds.longest_line));
    }
    // CR LF is one line end.
    start = end + (bytes.substr(end, 2) == "\r\n" ? 2 : 1);
    ++line;
  }
}

}  // namespace

std::string SizeText(unsigned long long bytes) {
  if (bytes < 1024) {
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  }
  // `unit` and `name` move up together, and GB is the last step. For 65,537 bytes the loop stops
  // at KB: 64 whole units and 1 byte over give "65 KB".
  unsigned long long unit = 1024;
  const char* name = "KB";
  for (const char* larger : {"MB", "GB"}) {
    if (bytes < unit * 1024) {
      break;
    }
    unit *= 1024;
    name = larger;
  }
  return std::to_string(bytes / unit + (bytes % unit != 0 ? 1 : 0)) + " " + name;
}

std::string ReadBoundedFile(const std::string& path,
                            std::string_view role,
                            const FileBounds& bounds) {
  const UniqueFd fd(OpenReadableFile(path, role, FileKinds::kRegularOnly));
  struct stat info {};
  if (fstat(fd.get(), &info) == 0 &&
      static_cast<unsigned long long>(info.st_size) > bounds.most_bytes) {
    ThrowTooLarge(role, path, SizeText(static_cast<unsigned long long>(info.st_size)), bounds);
  }
  // Room for the file as it stands and a byte more, which tells one that
  // grows as it is read; up to one byte past the bound, which tells one
  // that grew past it.
  const std::size_t cap = bounds.most_bytes + 1;
  std::string bytes(std::min<std::size_t>(static_cast<std::size_t>(info.st_size) + 1, cap), '\0');
  std::size_t have = 0;
  while (have < cap) {
    // The buffer holds at least one byte from the start, so doubling always makes room up to
    // `cap`. A read of no length would return 0 and pass for the end of the file.
    if (have == bytes.size()) {
      bytes.resize(std::min(cap, 2 * bytes.size()));
    }
    // Checked before every read, so the retry after EINTR comes through here too: a signal to stop
    // throws, any other just repeats the read.
    system::ThrowIfInterrupted();
    const ssize_t got = read(fd.get(), bytes.data() + have, bytes.size() - have);
    if (got == 0) {
      break;
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw RunError(ErrorKind::kIoFailed,
                     "cannot read " + QuotedFileName(role, path) + ": " + std::strerror(errno));
    }
    have += static_cast<std::size_t>(got);
  }
  if (have > bounds.most_bytes) {
    ThrowTooLarge(role, path, "more than " + SizeText(bounds.most_bytes), bounds);
  }
  // Drops the unused NUL filler, which CheckLines would otherwise count as part of the last line.
  bytes.resize(have);
  CheckLines(bytes, role, path, bounds);
  return bytes;
}

}  // namespace vh::files
