/*
 * Asks the system what this process may still use, and limits what its threads reserve. The three
 * queries keep no state: each reads the current figures again, so an answer can be out of date as
 * soon as something is opened or mapped. Where a limit is below what is already in use they answer
 * 0 rather than let the unsigned subtraction wrap.
 */
#include "platform/system/resources.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <vector>

namespace vh::system {
namespace {

// The descriptors open now, counted in /proc/self/fd (less the one reading
// it); where that cannot be read, by asking for each below `limit`.
std::size_t DescriptorsOpen(std::size_t limit) {
  if (DIR* fds = opendir("/proc/self/fd")) {
    std::size_t count = 0;
    while (const dirent* entry = readdir(fds)) {
      // The test skips "." and "..". The directory's own descriptor is listed too: with 0, 1 and 2
      // open the entries are 0 to 3, and 4 less 1 gives 3.
      count += entry->d_name[0] != '.' ? 1 : 0;
    }
    closedir(fds);
    return count > 0 ? count - 1 : 0;
  }
  std::size_t count = 0;
  // The cap of 65536 keeps a huge limit from costing one system call for each possible descriptor.
  const int highest = static_cast<int>(std::min<std::size_t>(limit, 1U << 16));
  for (int fd = 0; fd < highest; ++fd) {
    count += fcntl(fd, F_GETFD) >= 0 ? 1 : 0;
  }
  return count;
}

}  // namespace

// sched_getaffinity fails with EINVAL when the set is smaller than the kernel's, so the size
// doubles from 1024 up to 65536 until it fits. Another error ends the search, and the answer is 1.
int ProcessorsToRunOn() {
  // A set of the size the kernel has, however many processors that is.
  for (int processors = 1024; processors <= (1 << 16); processors *= 2) {
    const std::size_t size = CPU_ALLOC_SIZE(processors);
    std::vector<unsigned char> bytes(size);
    auto* set = reinterpret_cast<cpu_set_t*>(bytes.data());
    if (sched_getaffinity(0, size, set) == 0) {
      return std::max(CPU_COUNT_S(size, set), 1);
    }
    if (errno != EINVAL) {
      break;
    }
  }
  return 1;
}

std::size_t AddressSpaceLeft() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<std::size_t>::max();
  }
  // The first number of statm is what is mapped, in pages.
  FILE* statm = std::fopen("/proc/self/statm", "re");
  std::size_t pages = 0;
  const bool read = statm != nullptr && std::fscanf(statm, "%zu", &pages) == 1;
  if (statm != nullptr) {
    std::fclose(statm);
  }
  if (!read) {
    return std::numeric_limits<std::size_t>::max();
  }
  // With pages of 4096 bytes, 50000 pages are 204800000 bytes; under a limit of 1073741824 that
  // leaves 868941824.
  const std::size_t mapped = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const auto allowed = static_cast<std::size_t>(limit.rlim_cur);
  return allowed > mapped ? allowed - mapped : 0;
}

void BoundThreadMemory() {
  constexpr int kArenas = 2;
  mallopt(M_ARENA_MAX, kArenas);
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) == 0) {
    // The new default applies to threads created later without attributes of their own. If a call
    // here fails, the old default stays and nothing is reported.
    if (pthread_attr_setstacksize(&attributes, kThreadStackSize) == 0) {
      pthread_setattr_default_np(&attributes);
    }
    pthread_attr_destroy(&attributes);
  }
}

std::size_t DescriptorsLeft() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<std::size_t>::max();
  }
  const auto allowed = static_cast<std::size_t>(limit.rlim_cur);
  const std::size_t open = DescriptorsOpen(allowed);
  return allowed > open ? allowed - open : 0;
}

}  // namespace vh::system
