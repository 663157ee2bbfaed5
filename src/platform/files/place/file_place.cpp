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
// walk with its result. With a trace it writes down each directory it
// enters and each link it follows, and where it is as a path with no link
// in it; asked for a directory, it enters the last entry instead of
// refusing it.
class PathWalk {
 public:
  PathWalk(const std::string& path, PathTrace* trace, bool directory_wanted)
      : rest_(Components(path)), trace_(trace), directory_wanted_(directory_wanted) {}

  FilePlaceResult Run(bool absolute) {
    if (!Restart(absolute)) {
      return Failed(errno);
    }
    while (!rest_.empty()) {
      const std::string name = rest_.front();
      rest_.pop_front();
      const bool last = rest_.empty() && !(directory_wanted_ && (name == "." || name == ".."));
      if (std::optional<FilePlaceResult> end = Step(name, last)) {
        return std::move(*end);
      }
    }
    if (directory_wanted_) {
      return ReachedDirectory();
    }
    return Failed(EISDIR);  // a path of "." and ".." only
  }

 private:
  // Goes back to the root directory or on from the working directory.
  bool Restart(bool absolute) {
    dir_.Reset(open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    shown_dir_ = absolute ? "/" : "";
    where_.clear();
    if (trace_ && dir_.valid()) {
      Enter(dir_, "");
    }
    return dir_.valid();
  }

  // The path of the directory reached, with `name` after it when given.
  std::string Where(const std::string& name = "") const {
    std::string path;
    for (const std::string& part : where_) {
      path += "/" + part;
    }
    if (!name.empty()) {
      path += "/" + name;
    }
    return path.empty() ? "/" : path;
  }

  // Writes down a directory entered as `name` (the root: empty).
  void Enter(const UniqueFd& dir, const std::string& name) {
    if (!name.empty()) {
      where_.push_back(name);
    }
    WalkStep step{.path = Where(), .info = {}, .link = false};
    if (fstat(dir.get(), &step.info) == 0) {
      trace_->steps.push_back(std::move(step));
    }
  }

  // Moves into the directory `entry`, found as `name` in the current one.
  void MoveInto(UniqueFd entry, const std::string& name) {
    if (trace_ && name == "..") {
      if (!where_.empty()) {
        where_.pop_back();
      }
    } else if (trace_) {
      Enter(entry, name);
    }
    dir_ = std::move(entry);
    shown_dir_ = Joined(shown_dir_, name);
  }

  FilePlaceResult Reached(FilePlace place) {
    if (trace_ && !opaque_) {
      trace_->resolved = Where(place.name);
    }
    return Found(std::move(place));
  }

  // The directory reached, as a place: the walk asked for a directory.
  FilePlaceResult ReachedDirectory() {
    if (trace_ && !opaque_) {
      trace_->resolved = Where();
    }
    FilePlace place{{}, ".", true, {}, {}};
    if (fstat(dir_.get(), &place.info) != 0) {
      return Failed(errno);
    }
    place.dir = std::move(dir_);
    return Found(std::move(place));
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
      if (error == ENOENT && last && !directory_wanted_) {
        return Reached(FilePlace{std::move(dir_), name, false, {}, {}});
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
    if (last && directory_wanted_) {
      if (!S_ISDIR(info.st_mode)) {
        return Failed(ENOTDIR);
      }
      MoveInto(std::move(entry), name);
      return ReachedDirectory();
    }
    if (last) {
      if (S_ISDIR(info.st_mode)) {
        return Failed(EISDIR);
      }
      return Reached(FilePlace{std::move(dir_), name, true, info, {}});
    }
    if (!S_ISDIR(info.st_mode)) {
      return Failed(ENOTDIR);
    }
    MoveInto(std::move(entry), name);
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
    if (trace_) {
      trace_->steps.push_back({.path = Where(name), .info = info, .link = true});
    }
    if (text.front() != '/' && OnProcFs(dir_.get())) {
      return FollowProcessLink(name, last);
    }
    const std::deque<std::string> hops = Components(text);
    rest_.insert(rest_.begin(), hops.begin(), hops.end());
    if (text.back() == '/' && last && !directory_wanted_) {
      return Failed(EISDIR);
    }
    if (text.front() == '/' && !Restart(true)) {
      return Failed(errno);
    }
    if (rest_.empty()) {  // a link to "/"
      return directory_wanted_ ? std::optional(ReachedDirectory()) : Failed(EISDIR);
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
    opaque_ = true;
    if (S_ISDIR(target_info.st_mode)) {
      if (last && !directory_wanted_) {
        return Failed(EISDIR);
      }
      dir_ = std::move(target);
      shown_dir_ = Joined(shown_dir_, name);
      return last ? std::optional(ReachedDirectory()) : std::nullopt;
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
  PathTrace* trace_ = nullptr;    // where the walk goes, when asked
  bool directory_wanted_ = false;
  std::vector<std::string> where_;  // the directory reached, as names from the root
  bool opaque_ = false;             // a process's link was followed: no path names it
};

// The path from the root, for a trace, which names every directory from
// there: a relative one after the working directory's; empty with errno set
// when that cannot be told.
std::string FromRoot(const std::string& path) {
  if (path.front() == '/') {
    return path;
  }
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) {
    errno = error.value();
    return {};
  }
  return here.string() + "/" + path;
}

}  // namespace

FilePlaceResult LocateFile(const std::string& path) {
  if (path.empty()) {
    return Failed(ENOENT);
  }
  if (path.back() == '/') {
    return Failed(EISDIR);
  }
  return PathWalk(path, nullptr, false).Run(path.front() == '/');
}

FilePlaceResult LocateFile(const std::string& path, PathTrace& trace) {
  trace = {};
  if (path.empty()) {
    return Failed(ENOENT);
  }
  if (path.back() == '/') {
    return Failed(EISDIR);
  }
  const std::string from_root = FromRoot(path);
  if (from_root.empty()) {
    return Failed(errno);
  }
  return PathWalk(from_root, &trace, false).Run(true);
}

int TraceDirectory(const std::string& path, PathTrace& trace, std::string* refusal) {
  trace = {};
  if (path.empty()) {
    return ENOENT;
  }
  const std::string from_root = FromRoot(path);
  if (from_root.empty()) {
    return errno;
  }
  FilePlaceResult result = PathWalk(from_root, &trace, true).Run(true);
  if (!result.refusal.empty()) {
    if (refusal) {
      *refusal = std::move(result.refusal);
    }
    return EPERM;
  }
  return result.place ? 0 : result.error;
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
