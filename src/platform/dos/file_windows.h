#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vh::dos {

/// A regular file's bytes lent a window at a time without copying: each
/// window is mapped into memory read-only and unmapped when the next one is
/// asked for, so a file of any size is read with at most one window
/// resident. The file is looked at again before each window, so bytes
/// appended meanwhile are read too. Where another program shrinks the file
/// under a window, the pages that vanish read as NUL bytes (which the
/// readers drop) instead of ending the program with SIGBUS: the data then
/// ends where the file now ends, as with read().
class FileWindows {
 public:
  /// The bytes of fd from its current offset on, in windows of
  /// window_size bytes (rounded up to whole pages). Maps nothing yet. The
  /// descriptor stays the caller's; its offset is kept at the end of the
  /// bytes lent, so reading it on afterwards goes on from there.
  FileWindows(int fd, std::size_t window_size);
  ~FileWindows();
  FileWindows(const FileWindows&) = delete;
  FileWindows& operator=(const FileWindows&) = delete;

  /// The next window: the file's bytes from the end of the last window up
  /// to the next window boundary or the file's end; empty at the file's
  /// end. The view stays valid until the next call or destruction.
  /// std::nullopt when the descriptor cannot be read this way (not a
  /// regular file, an empty one such as most files under /proc, a failed
  /// mapping); from then on it lends nothing more.
  std::optional<std::string_view> Next();

 private:
  void Unmap();

  int fd_;
  std::size_t window_size_;
  bool usable_ = true;
  unsigned long long offset_ = 0;  // of the next byte to lend
  char* map_ = nullptr;
  std::size_t map_size_ = 0;
  int guard_slot_ = -1;
};

}  // namespace vh::dos
