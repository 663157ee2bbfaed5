#include "platform/files/writing/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "platform/files/place/file_identity.h"

namespace vh::files {
namespace {

constexpr std::string_view kNameChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;
constexpr int kNameAttempts = 100;

std::string TemporaryNameFor(const std::string& name) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::string temp = "." + name + ".";
  std::uniform_int_distribution<std::size_t> pick(0, kNameChars.size() - 1);
  for (std::size_t i = 0; i < kSuffixLength; ++i) {
    temp += kNameChars[pick(random)];
  }
  return temp;
}

// True when `name` in `dir` is still the file open as `fd`.
bool NamesFile(int dir, const std::string& name, int fd) {
  struct stat by_name {};
  struct stat by_fd {};
  return fstatat(dir, name.c_str(), &by_name, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &by_fd) == 0 &&
         SameFile(IdentityOf(by_name), IdentityOf(by_fd));
}

bool UnnamedUnsupported(int error) {
  // Kernels and file systems without O_TMPFILE answer with one of these.
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

}  // namespace

int ReplacementFile::Open(ReplaceDisk& disk, int dir, const std::string& name, bool unnamed) {
  Discard();
  disk_ = &disk;
  dir_ = dir;
  name_ = name;
  // Linking an unnamed file in goes through /proc/self/fd; without it
  // (a chroot, say) the named file is the one that can be installed.
  if (unnamed && access("/proc/self/fd", X_OK) == 0) {
    OpenedFile opened = disk.OpenUnnamed(dir);
    if (opened.fd.valid()) {
      // A new file no one else can see: the lock cannot be held elsewhere.
      // Where locks are not kept (some network file systems) the file is
      // never taken for a dead run's either, so it goes on without one.
      flock(opened.fd.get(), LOCK_EX | LOCK_NB);
      fd_ = std::move(opened.fd);
      unnamed_ = true;
      return 0;
    }
    if (!UnnamedUnsupported(opened.error)) {
      return opened.error;
    }
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temp = TemporaryNameFor(name);
    OpenedFile opened = disk.CreateNamed(dir, temp);
    if (!opened.fd.valid()) {
      if (opened.error == EEXIST) {
        continue;
      }
      return opened.error;
    }
    UniqueFd fd = std::move(opened.fd);
    // Between the create and the lock another run may have taken the new
    // file for a dead run's and removed it (or be about to, holding its
    // lock): then the name is no longer ours, and another one is tried.
    // Without locks on the file system no run removes the file, and it
    // goes on unlocked.
    const bool taken = flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (taken || !NamesFile(dir, temp, fd.get())) {
      continue;
    }
    fd_ = std::move(fd);
    temp_name_ = temp;
    return 0;
  }
  return EEXIST;
}

int ReplacementFile::LinkUnnamed() {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temp = TemporaryNameFor(name_);
    const int error = disk_->Link(fd_.get(), dir_, temp);
    if (error == 0) {
      temp_name_ = temp;
      unnamed_ = false;
      return 0;
    }
    if (error != EEXIST) {
      return error;
    }
  }
  return EEXIST;
}

int ReplacementFile::Install() {
  if (!fd_.valid()) {
    return EBADF;
  }
  if (unnamed_) {
    if (const int error = LinkUnnamed(); error != 0) {
      return error;
    }
  }
  if (const int error = disk_->Rename(dir_, temp_name_, name_); error != 0) {
    return error;
  }
  temp_name_.clear();
  // The data is on the disk (the writer synced it) and in place: closing
  // can no longer lose it.
  fd_.Reset();
  return 0;
}

void ReplacementFile::Discard() noexcept {
  if (!temp_name_.empty()) {
    unlinkat(dir_, temp_name_.c_str(), 0);
    temp_name_.clear();
  }
  fd_.Reset();
  unnamed_ = false;
}

bool IsTemporaryNameOf(std::string_view entry, std::string_view name) {
  const std::size_t prefix = name.size() + 2;
  if (entry.size() != prefix + kSuffixLength || entry[0] != '.' ||
      entry.substr(1, name.size()) != name || entry[name.size() + 1] != '.') {
    return false;
  }
  return entry.substr(prefix).find_first_not_of(kNameChars) == std::string_view::npos;
}

void RemoveStaleTemporaries(int dir, const std::string& name) {
  const int listing = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) {
    return;
  }
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    close(listing);
    return;
  }
  const uid_t me = geteuid();
  while (const dirent* entry = readdir(entries)) {
    if (!IsTemporaryNameOf(entry->d_name, name)) {
      continue;
    }
    UniqueFd file(
        openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // Only a file as a writer leaves it: ours, with one name, and open to
    // its owner alone (0600 until the writer gives it the old file's mode).
    struct stat info {};
    if (!file.valid() || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != me || info.st_nlink != 1 || (info.st_mode & 07177) != 0) {
      continue;
    }
    // A live writer holds its file locked until it is renamed into place.
    if (flock(file.get(), LOCK_EX | LOCK_NB) == 0 && NamesFile(dir, entry->d_name, file.get())) {
      unlinkat(dir, entry->d_name, 0);
    }
  }
  closedir(entries);
}

}  // namespace vh::files
