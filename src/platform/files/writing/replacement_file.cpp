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

constexpr std::string_view kKeptMark = "old.";

std::string TemporaryNameFor(const std::string& name, std::string_view mark = {}) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::string temp = "." + name + "." + std::string(mark);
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

// ".NAME." then the mark, then kSuffixLength characters of kNameChars.
bool IsNameOfPattern(std::string_view entry, std::string_view name, std::string_view mark) {
  const std::size_t prefix = name.size() + 2 + mark.size();
  if (entry.size() != prefix + kSuffixLength || entry[0] != '.' ||
      entry.substr(1, name.size()) != name || entry[name.size() + 1] != '.' ||
      entry.substr(name.size() + 2, mark.size()) != mark) {
    return false;
  }
  return entry.substr(prefix).find_first_not_of(kNameChars) == std::string_view::npos;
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
  DropKept();
}

int ReplacementFile::KeepOld() {
  struct stat info {};
  had_old_ = fstatat(dir_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
  if (!had_old_) {
    return 0;  // nothing to keep: putting back removes the new file
  }
  // Locked before it has its second name, so that another run never takes
  // the name for one a killed run left (where it can be read and locked).
  UniqueFd old(
      openat(dir_, name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (old.valid()) {
    flock(old.get(), LOCK_EX | LOCK_NB);
  }
  keep_error_ = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && keep_error_ == EEXIST; ++attempt) {
    const std::string kept = TemporaryNameFor(name_, kKeptMark);
    keep_error_ = disk_->LinkName(dir_, name_, kept);
    if (keep_error_ == 0) {
      kept_name_ = kept;
      kept_lock_ = std::move(old);
    }
  }
  return keep_error_;
}

int ReplacementFile::PutBack() {
  if (!had_old_) {
    return disk_->Remove(dir_, name_);
  }
  if (kept_name_.empty()) {
    return keep_error_ != 0 ? keep_error_ : ENOENT;
  }
  if (const int error = disk_->Rename(dir_, kept_name_, name_); error != 0) {
    return error;
  }
  kept_name_.clear();
  kept_lock_.Reset();
  return 0;
}

void ReplacementFile::DropKept() noexcept {
  if (!kept_name_.empty()) {
    disk_->Remove(dir_, kept_name_);
    kept_name_.clear();
  }
  kept_lock_.Reset();
}

bool IsTemporaryNameOf(std::string_view entry, std::string_view name) {
  return IsNameOfPattern(entry, name, {});
}

bool IsKeptNameOf(std::string_view entry, std::string_view name) {
  return IsNameOfPattern(entry, name, kKeptMark);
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
    const bool temporary = IsTemporaryNameOf(entry->d_name, name);
    if (!temporary && !IsKeptNameOf(entry->d_name, name)) {
      continue;
    }
    UniqueFd file(
        openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // Only a file as a writer leaves it: ours, and a temporary one with one
    // name and open to its owner alone (0600 until the writer gives it the
    // old file's mode). An old file's second name has the old file's mode
    // and may be one of its two names.
    struct stat info {};
    if (!file.valid() || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != me || (temporary && (info.st_nlink != 1 || (info.st_mode & 07177) != 0))) {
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
