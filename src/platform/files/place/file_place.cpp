#include "platform/files/place/file_place.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/place/file_identity.h"
#include "platform/system/process.h"

namespace vh::files {
namespace {

constexpr int kMaxLinks = 40;

std::deque<std::string> Components(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t slash = path.find('/', at);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    if (end > at) {
      parts.emplace_back(path, at, end - at);
    }
    at = end + 1;
  }
  return parts;
}

std::string Joined(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / name).string();
}

// The text of the link open as `link` (an O_PATH | O_NOFOLLOW descriptor).
bool ReadLinkText(int link, std::size_t size_hint, std::string& text) {
  std::vector<char> buffer(size_hint + 2);
  for (;;) {
    const ssize_t length = readlinkat(link, "", buffer.data(), buffer.size());
    if (length < 0) {
      return false;
    }
    if (static_cast<std::size_t>(length) < buffer.size()) {
      text.assign(buffer.data(), static_cast<std::size_t>(length));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool OnProcFs(int dir) {
  struct statfs info {};
  return fstatfs(dir, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

FilePlaceResult Failed(int error) {
  FilePlaceResult result;
  result.error = error;
  return result;
}

FilePlaceResult Found(FilePlace place) {
  FilePlaceResult result;
  result.place = std::move(place);
  return result;
}

// One walk of a path, entry by entry: each step either moves on or ends the
// walk with its result.
class PathWalk {
 public:
  explicit PathWalk(const std::string& path) : rest_(Components(path)) {}

  FilePlaceResult Run(bool absolute) {
    if (!Restart(absolute)) {
      return Failed(errno);
    }
    while (!rest_.empty()) {
      const std::string name = rest_.front();
      rest_.pop_front();
      if (std::optional<FilePlaceResult> end = Step(name, rest_.empty())) {
        return std::move(*end);
      }
    }
    return Failed(EISDIR);  // a path of "." and ".." only
  }

 private:
  // Goes back to the root directory or on from the working directory.
  bool Restart(bool absolute) {
    dir_.Reset(open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    shown_dir_ = absolute ? "/" : "";
    return dir_.valid();
  }

  // The entry `name` of the current directory: the place, a directory to go
  // into, or a link to follow.
  std::optional<FilePlaceResult> Step(const std::string& name, bool last) {
    if (last && (name == "." || name == "..")) {
      return Failed(EISDIR);
    }
    if (name == ".") {
      return std::nullopt;
    }
    UniqueFd entry(openat(dir_.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry.valid()) {
      const int error = errno;
      if (error == ENOENT && last) {
        return Found(FilePlace{std::move(dir_), name, false, {}, {}});
      }
      return Failed(error);
    }
    struct stat info {};
    if (fstat(entry.get(), &info) != 0) {
      return Failed(errno);
    }
    if (S_ISLNK(info.st_mode)) {
      return FollowLink(entry, info, name, last);
    }
    if (last) {
      if (S_ISDIR(info.st_mode)) {
        return Failed(EISDIR);
      }
      return Found(FilePlace{std::move(dir_), name, true, info, {}});
    }
    if (!S_ISDIR(info.st_mode)) {
      return Failed(ENOTDIR);
    }
    dir_ = std::move(entry);
    shown_dir_ = Joined(shown_dir_, name);
    return std::nullopt;
  }

  // Why the link `name` (described by `info`) in the current directory
  // (`dir_info`) is not followed, or empty: a link in a sticky,
  // world-writable directory must belong to this user or to the
  // directory's owner.
  std::string Refusal(const struct stat& info,
                      const struct stat& dir_info,
                      const std::string& name) const {
    const bool shared = (dir_info.st_mode & S_ISVTX) != 0 && (dir_info.st_mode & S_IWOTH) != 0;
    if (!shared || info.st_uid == geteuid() || info.st_uid == dir_info.st_uid) {
      return {};
    }
    return "the symbolic link \"" + Joined(shown_dir_, name) +
           "\" sits in a sticky, world-writable directory and belongs to uid " +
           std::to_string(info.st_uid) +
           ", neither this user nor the directory's owner; it is not followed";
  }

  // Goes on along the link's text, as if it stood in the path in its place.
  std::optional<FilePlaceResult> FollowLink(const UniqueFd& link,
                                            const struct stat& info,
                                            const std::string& name,
                                            bool last) {
    if (++links_ > kMaxLinks) {
      return Failed(ELOOP);
    }
    struct stat dir_info {};
    if (fstat(dir_.get(), &dir_info) != 0) {
      return Failed(errno);
    }
    if (std::string refusal = Refusal(info, dir_info, name); !refusal.empty()) {
      FilePlaceResult result;
      result.refusal = std::move(refusal);
      return result;
    }
    std::string text;
    if (!ReadLinkText(link.get(), static_cast<std::size_t>(info.st_size), text)) {
      return Failed(errno);
    }
    if (text.empty()) {
      return Failed(ENOENT);
    }
    if (text.front() != '/' && OnProcFs(dir_.get())) {
      return FollowProcessLink(name, last);
    }
    const std::deque<std::string> hops = Components(text);
    rest_.insert(rest_.begin(), hops.begin(), hops.end());
    if (text.back() == '/' && last) {
      return Failed(EISDIR);
    }
    if (text.front() == '/' && !Restart(true)) {
      return Failed(errno);
    }
    if (rest_.empty()) {  // a link to "/"
      return Failed(EISDIR);
    }
    return std::nullopt;
  }

  // A process's own links (/proc/self, /proc/self/fd/1 on a pipe) name no
  // path: only the kernel can follow them.
  std::optional<FilePlaceResult> FollowProcessLink(const std::string& name, bool last) {
    UniqueFd target(openat(dir_.get(), name.c_str(), O_PATH | O_CLOEXEC));
    struct stat target_info {};
    if (!target.valid() || fstat(target.get(), &target_info) != 0) {
      return Failed(errno);
    }
    if (S_ISDIR(target_info.st_mode)) {
      if (last) {
        return Failed(EISDIR);
      }
      dir_ = std::move(target);
      shown_dir_ = Joined(shown_dir_, name);
      return std::nullopt;
    }
    if (!last) {
      return Failed(ENOTDIR);
    }
    return Found(FilePlace{{}, name, true, target_info, std::move(target)});
  }

  std::deque<std::string> rest_;  // the entries still to walk
  UniqueFd dir_;                  // the directory reached so far
  std::string shown_dir_;         // that directory as the messages name it
  int links_ = 0;                 // links followed so far
};

}  // namespace

FilePlaceResult LocateFile(const std::string& path) {
  if (path.empty()) {
    return Failed(ENOENT);
  }
  if (path.back() == '/') {
    return Failed(EISDIR);
  }
  return PathWalk(path).Run(path.front() == '/');
}

bool SamePlace(const FilePlaceResult& a, const FilePlaceResult& b) {
  return a.place && b.place && a.place->dir.valid() && b.place->dir.valid() &&
         a.place->name == b.place->name &&
         SameFile(IdentifyOpenFile(a.place->dir.get()), IdentifyOpenFile(b.place->dir.get()));
}

int OpenFoundPlace(const FilePlace& place, int flags) {
  int fd = -1;
  do {
    system::ThrowIfInterrupted();
    fd = place.object.valid()
             ? open(("/proc/self/fd/" + std::to_string(place.object.get())).c_str(), flags)
             : openat(place.dir.get(), place.name.c_str(), flags | O_NOFOLLOW);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace vh::files
