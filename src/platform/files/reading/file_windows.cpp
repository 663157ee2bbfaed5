#include "platform/files/reading/file_windows.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/system/resources.h"

namespace vh::files {
namespace {

static_assert(sizeof(off_t) == 8,
              "a log past 2 GB needs 64-bit file offsets (_FILE_OFFSET_BITS=64)");

// One window guarded against SIGBUS. A slot is claimed through `used`; the
// handler trusts it only while `begin` is set and reads the same before and
// after `end`.
struct GuardSlot {
  std::atomic<bool> used{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
};

// The windows mapped now, and what the bus-error handler needs beside them.
// This is the file layer's one piece of static state, on purpose: a signal
// handler can reach nothing but statics, and the mappings of every reader
// of every thread share the one SIGBUS handler of the process. It is
// constant-initialised, so it is there before any handler can run, and it
// lives as long as the process (and the handler) does.
struct BusErrorGuard {
  static constexpr int kSlots = 64;
  GuardSlot slots[kSlots];
  struct sigaction previous_action {};
  std::uintptr_t page_mask = 0;
  std::once_flag installed;
};
constinit BusErrorGuard g_bus_guard;

void PassBusError(int signal_number, siginfo_t* info, void* context) {
  const struct sigaction& previous = g_bus_guard.previous_action;
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal_number, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
             previous.sa_handler != nullptr) {
    previous.sa_handler(signal_number);
  } else {
    // The fault repeats when this handler returns and ends the program as
    // it would have without it.
    signal(SIGBUS, SIG_DFL);
  }
}

extern "C" void OnBusError(int signal_number, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (GuardSlot& slot : g_bus_guard.slots) {
    const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
    if (begin == 0 || address < begin) {
      continue;
    }
    const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
    if (address >= end || slot.begin.load(std::memory_order_acquire) != begin) {
      continue;
    }
    // The file shrank under this window: zero pages from the faulting one
    // to the window's end. The access is retried and reads NULs.
    const std::uintptr_t page = address & g_bus_guard.page_mask;
    void* zeros = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros != MAP_FAILED) {
      return;
    }
    break;
  }
  PassBusError(signal_number, info, context);
}

void InstallGuard() {
  std::call_once(g_bus_guard.installed, [] {
    g_bus_guard.page_mask = ~(static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)) - 1);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_bus_guard.previous_action);
  });
}

// The slot now guarding [begin, end), or -1 when all are taken.
int Guard(const char* begin, std::size_t size) {
  InstallGuard();
  for (int i = 0; i < BusErrorGuard::kSlots; ++i) {
    GuardSlot& slot = g_bus_guard.slots[i];
    if (!slot.used.exchange(true, std::memory_order_acq_rel)) {
      slot.end.store(reinterpret_cast<std::uintptr_t>(begin) + size, std::memory_order_release);
      slot.begin.store(reinterpret_cast<std::uintptr_t>(begin), std::memory_order_release);
      return i;
    }
  }
  return -1;
}

void Unguard(int i) {
  GuardSlot& slot = g_bus_guard.slots[i];
  slot.begin.store(0, std::memory_order_release);
  slot.end.store(0, std::memory_order_release);
  slot.used.store(false, std::memory_order_release);
}

std::size_t PageSize() {
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

FileWindows::FileWindows(int fd, std::size_t window_size) : fd_(fd) {
  const std::size_t page = PageSize();
  window_size = std::min(window_size, kLargestWindow);
  window_size_ = std::max<std::size_t>((window_size + page - 1) / page, 1) * page;
  struct stat info {};
  const off_t offset = lseek(fd_, 0, SEEK_CUR);
  // An empty size says nothing of files under /proc and the like: those
  // are read with read().
  usable_ = offset >= 0 && fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
  offset_ = usable_ ? static_cast<unsigned long long>(offset) : 0;
}

FileWindows::~FileWindows() {
  WaitForHelper();
  if (helper_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    helper_.join();
  }
  Unmap(retired_);
  Unmap(ahead_);
  Unmap(lent_);
}

bool FileWindows::Map(unsigned long long begin, std::size_t length, Mapping& mapping) {
  void* map = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd_, static_cast<off_t>(begin));
  if (map == MAP_FAILED) {
    return false;
  }
  const int slot = Guard(static_cast<const char*>(map), length);
  if (slot < 0) {
    munmap(map, length);
    return false;
  }
  // No MADV_SEQUENTIAL: on a log not in the page cache it made the kernel
  // read ahead in small steps and drop what it had read, and a cold run
  // took three times as long as cat of the same file (the helper's
  // MADV_POPULATE_READ of the window ahead is what reads ahead).
  mapping = {static_cast<char*>(map), length, begin, slot};
  return true;
}

void FileWindows::Unmap(Mapping& mapping) {
  if (mapping.data == nullptr) {
    return;
  }
  // Unguarded first: once unmapped, the addresses may be given to another
  // mapping, whose faults are not ours.
  Unguard(mapping.guard_slot);
  munmap(mapping.data, mapping.size);
  mapping = {};
}

void FileWindows::WaitForHelper() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
}

void FileWindows::Help() {
  // Signals go to the reading thread, whose reads they may interrupt; those
  // that a fault raises stay open (the helper touches no mapped byte itself).
  sigset_t others;
  sigfillset(&others);
  for (const int fault : {SIGBUS, SIGSEGV, SIGFPE, SIGILL}) {
    sigdelset(&others, fault);
  }
  pthread_sigmask(SIG_BLOCK, &others, nullptr);
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stopping_; });
    if (stopping_) {
      return;
    }
    Mapping retired = retired_;
    const Mapping ahead = ahead_;
    lock.unlock();
    Unmap(retired);
    if (ahead.data != nullptr) {
      // Only a hint: a kernel without it, or pages cut off the file
      // meanwhile (EFAULT instead of SIGBUS), leave them to the reader.
      madvise(ahead.data, ahead.size, MADV_POPULATE_READ);
    }
    lock.lock();
    retired_ = {};
    busy_ = false;
    changed_.notify_all();
  }
}

bool FileWindows::HaveHelper() {
  if (!helper_.joinable() && helper_usable_) {
    // On one processor the helper would only take turns with the reader.
    helper_usable_ = system::ProcessorsToRunOn() > 1;
  }
  if (!helper_.joinable() && helper_usable_) {
    try {
      helper_ = std::thread(&FileWindows::Help, this);
    } catch (const std::system_error&) {
      helper_usable_ = false;  // the reader does the helper's work itself
    }
  }
  return helper_.joinable();
}

void FileWindows::GiveHelperWork() {
  if (retired_.data == nullptr && ahead_.data == nullptr) {
    return;
  }
  if (!helper_.joinable()) {
    Unmap(retired_);
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    busy_ = true;
  }
  changed_.notify_all();
}

std::optional<std::string_view> FileWindows::Next() {
  // The helper has left the windows alone from here until it is given
  // work again below.
  WaitForHelper();
  if (helper_.joinable()) {
    retired_ = std::exchange(lent_, Mapping{});
  } else {
    Unmap(lent_);
  }
  struct stat info {};
  const bool known = usable_ && fstat(fd_, &info) == 0;
  const auto size = known ? static_cast<unsigned long long>(info.st_size) : 0;
  if (!known || offset_ >= size) {
    Unmap(retired_);
    Unmap(ahead_);
    if (!known) {
      usable_ = false;
      return std::nullopt;
    }
    return std::string_view();
  }
  const unsigned long long begin = offset_ - offset_ % PageSize();
  const unsigned long long end = std::min<unsigned long long>(size, begin + window_size_);
  const auto length = static_cast<std::size_t>(end - begin);
  // The window mapped ahead serves when the file still holds all of it.
  if (ahead_.data != nullptr && ahead_.begin == begin && ahead_.size == length) {
    lent_ = std::exchange(ahead_, Mapping{});
  } else {
    Unmap(ahead_);
    if (!Map(begin, length, lent_)) {
      Unmap(retired_);
      usable_ = false;
      return std::nullopt;
    }
  }
  const std::string_view window(lent_.data + (offset_ - begin),
                                static_cast<std::size_t>(end - offset_));
  offset_ = end;
  lseek(fd_, static_cast<off_t>(offset_), SEEK_SET);
  // Only a whole window is mapped ahead: one at the file's end is mapped
  // when it is asked for, as the file may have grown by then.
  if (size - end >= window_size_ && HaveHelper()) {
    Map(end, window_size_, ahead_);
  }
  GiveHelperWork();
  return window;
}

}  // namespace vh::files
