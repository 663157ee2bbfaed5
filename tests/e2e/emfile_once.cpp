// emfile_once: preloaded into a program (LD_PRELOAD), makes the first open
// of a file named $VESPHOLO_EMFILE_ONCE (the last part of the path) fail
// with EMFILE, as when the process has no descriptor left at that moment,
// and creates the file $VESPHOLO_EMFILE_NOTE to say it did. Every other
// open goes through as it was asked.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

namespace {

using OpenAt = int (*)(int, const char*, int, ...);
using Open = int (*)(const char*, int, ...);

std::atomic<bool> failed{false};

// The mode after the flags, which only a call that may create a file passes.
mode_t ModeOf(int flags, va_list arguments) {
  const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return creates ? va_arg(arguments, mode_t) : 0;
}

// True for the one open that is to fail.
bool FailThisOne(const char* path) {
  const char* name = getenv("VESPHOLO_EMFILE_ONCE");
  if (name == nullptr || path == nullptr || failed.load()) {
    return false;
  }
  const char* slash = strrchr(path, '/');
  if (strcmp(slash != nullptr ? slash + 1 : path, name) != 0 || failed.exchange(true)) {
    return false;
  }
  if (const char* note = getenv("VESPHOLO_EMFILE_NOTE")) {
    const auto real = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, "openat"));
    const int fd = real(AT_FDCWD, note, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
    }
  }
  errno = EMFILE;
  return true;
}

int ForwardAt(const char* symbol, int dir, const char* path, int flags, mode_t mode) {
  if (FailThisOne(path)) {
    return -1;
  }
  return reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, symbol))(dir, path, flags, mode);
}

int Forward(const char* symbol, const char* path, int flags, mode_t mode) {
  if (FailThisOne(path)) {
    return -1;
  }
  return reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol))(path, flags, mode);
}

}  // namespace

extern "C" {

int openat(int dir, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return ForwardAt("openat", dir, path, flags, mode);
}
int openat64(int dir, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return ForwardAt("openat64", dir, path, flags, mode);
}
int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return Forward("open", path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return Forward("open64", path, flags, mode);
}
// What the fortified headers call when the flags are not known at compile time.
int __openat_2(int dir, const char* path, int flags) {
  return ForwardAt("openat", dir, path, flags, 0);
}
int __openat64_2(int dir, const char* path, int flags) {
  return ForwardAt("openat64", dir, path, flags, 0);
}
int __open_2(const char* path, int flags) {
  return Forward("open", path, flags, 0);
}
int __open64_2(const char* path, int flags) {
  return Forward("open64", path, flags, 0);
}
}
