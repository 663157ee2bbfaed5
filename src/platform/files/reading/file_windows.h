#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace vh::files {

/// The largest window FileWindows maps. Every log a run reads has up to
/// three windows mapped at once, and a board's node logs are read side by
/// side: on a 32-bit system, whose programs have some 3 GB of addresses,
/// 16 MB keeps a dozen logs' windows well inside them; on a 64-bit one
/// addresses are no concern.
inline constexpr std::size_t kLargestWindow =
    sizeof(void*) >= 8 ? std::size_t{1} << 30 : std::size_t{16} << 20;

/// A regular file's bytes lent a window at a time without copying: each
/// window is mapped into memory read-only and unmapped when the next one is
/// asked for, so a file of any size is read with at most one window
/// resident. The file is looked at again before each window, so bytes
/// appended meanwhile are read too. Where another program shrinks the file
/// under a window, the pages that vanish read as NUL bytes (which the
/// readers drop) instead of ending the program with SIGBUS: the data then
/// ends where the file now ends, as with read().
///
/// While a window is read, the next one is mapped too and a helper thread
/// faults its pages in and unmaps the window read before, so the reader
/// meets pages already mapped and leaves the kernel's work to the helper:
/// two windows are resident, three for a moment. The helper is started
/// with the first window ahead; a file of one window has none, and
/// neither has a process that may run on one processor only.
class FileWindows {
 public:
  /// The bytes of fd from its current offset on, in windows of
  /// window_size bytes (rounded up to whole pages, at most kLargestWindow),
  /// at any offset a 64-bit off_t holds. Maps nothing yet. The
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
  // One mapped window: the file's bytes from begin on, guarded against
  // SIGBUS by its slot.
  struct Mapping {
    char* data = nullptr;
    std::size_t size = 0;
    unsigned long long begin = 0;
    int guard_slot = -1;
  };

  bool Map(unsigned long long begin, std::size_t length, Mapping& mapping);
  static void Unmap(Mapping& mapping);
  // The helper's loop: unmaps the window retired, faults in the one ahead.
  void Help();
  // Whether the helper runs, started at the first call where this process
  // may run on more than one processor.
  bool HaveHelper();
  // Hands the windows retired and ahead to the helper; without one, the
  // retired window is unmapped here.
  void GiveHelperWork();
  void WaitForHelper();

  int fd_;
  std::size_t window_size_;
  bool usable_ = true;
  unsigned long long offset_ = 0;  // of the next byte to lend
  Mapping lent_;
  Mapping ahead_;    // the next window, mapped while lent_ is read
  Mapping retired_;  // the window lent before, left to the helper to unmap
  // The helper works on retired_ and ahead_ while busy_ is set.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;
  bool stopping_ = false;
  bool helper_usable_ = true;
  std::thread helper_;
};

}  // namespace vh::files
