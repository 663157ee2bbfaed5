/*
 * Carries out the steps of a file replacement as system calls and reports failures as errno
 * values. Names are resolved against an open directory descriptor, so the steps stay in one
 * directory even if its path is renamed meanwhile. The single shared object keeps no state between
 * calls.
 */
#include "platform/files/writing/replace_disk.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/writing/write_all.h"

namespace vh::files {
namespace {

OpenedFile Opened(int fd) {
  return fd >= 0 ? OpenedFile{UniqueFd(fd), 0} : OpenedFile{UniqueFd(), errno};
}

// errno means something only after a failure, so it is read only then, straight after the call.
int ErrnoUnless(int result) {
  return result == 0 ? 0 : errno;
}

class FileSystem : public ReplaceDisk {
 public:
  OpenedFile OpenUnnamed(int dir) override {
    return Opened(openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  }
  OpenedFile CreateNamed(int dir, const std::string& name) override {
    return Opened(
        openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  }
  int Write(int fd, std::string_view bytes) override {
    return WriteAll(fd, bytes, OnSignal::kStopWhenAsked);
  }
  int Sync(int fd) override { return ErrnoUnless(fsync(fd)); }
  int Link(int fd, int dir, const std::string& name) override {
    // Through /proc, which any user may do; AT_EMPTY_PATH where /proc is
    // not there needs a privilege.
    const std::string by_proc = "/proc/self/fd/" + std::to_string(fd);
    // The /proc entry is a symbolic link; without AT_SYMLINK_FOLLOW the link itself would be
    // linked, not the open file.
    if (linkat(AT_FDCWD, by_proc.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return 0;
    }
    // A taken name would stop the second way as well, and its own error could hide the EEXIST on
    // which LinkUnnamed tries another name.
    if (errno == EEXIST) {
      return EEXIST;
    }
    return ErrnoUnless(linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH));
  }
  int Rename(int dir, const std::string& from, const std::string& to) override {
    return ErrnoUnless(renameat(dir, from.c_str(), dir, to.c_str()));
  }
  int SyncDirectory(int dir) override {
    // An O_PATH descriptor cannot be synced: the directory is opened anew.
    const UniqueFd opened(openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.valid()) {
      return errno;
    }
    return ErrnoUnless(fsync(opened.get()));
  }
  int LinkName(int dir, const std::string& name, const std::string& second) override {
    return ErrnoUnless(linkat(dir, name.c_str(), dir, second.c_str(), 0));
  }
  int Remove(int dir, const std::string& name) override {
    return ErrnoUnless(unlinkat(dir, name.c_str(), 0));
  }
};

}  // namespace

ReplaceDisk& RealReplaceDisk() {
  static FileSystem file_system;
  return file_system;
}

}  // namespace vh::files
