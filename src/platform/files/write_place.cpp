/*
 * Walks a path one name at a time through O_PATH descriptors and follows symbolic links itself
 * instead of leaving them to the kernel. The walk keeps two things: `dir`, the open directory
 * where the next name is looked up, and `rest`, the names still to go, to which a link's text is
 * added in front. It ends with that directory and the last name in it, with an errno, or with the
 * text of a refusal.
 */
#include "platform/files/write_place.h"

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

namespace vh::files {
namespace {

// The 40th link of a walk is still followed; the 41st ends it with ELOOP, which also stops links
// that lead back to themselves.
constexpr int kMaxLinks = 40;

std::deque<std::string> Components(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t slash = path.find('/', at);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    // Empty names from leading or doubled slashes are dropped: "/a//b" gives "a" and "b".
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
  // readlinkat cuts a long text without saying so, so only a buffer left partly unfilled proves
  // the text whole. A full one is doubled and read again, which also covers a size hint of 0.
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

WritePlaceResult Failed(int error) {
  WritePlaceResult result;
  result.error = error;
  return result;
}

}  // namespace

WritePlaceResult LocateWritePlace(const std::string& path) {
  if (path.empty()) {
    return Failed(ENOENT);
  }
  if (path.back() == '/') {
    return Failed(EISDIR);
  }
  const bool absolute = path.front() == '/';
  UniqueFd dir(open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) {
    return Failed(errno);
  }
  std::string shown_dir = absolute ? "/" : "";  // the directory as the messages name it
  std::deque<std::string> rest = Components(path);
  int links = 0;
  while (!rest.empty()) {
    const std::string name = rest.front();
    rest.pop_front();
    const bool last = rest.empty();
    if (last && (name == "." || name == "..")) {
      return Failed(EISDIR);
    }
    if (name == ".") {
      continue;
    }
    // O_PATH with O_NOFOLLOW opens a link itself rather than its target. The fstat and the reading
    // of the link below then concern this one object, even if the name is replaced meanwhile.
    UniqueFd entry(openat(dir.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry.valid()) {
      const int error = errno;
      // Only the last name may be missing: the place is then a file yet to be created. A missing
      // name further up is a failure.
      if (error == ENOENT && last) {
        WritePlaceResult result;
        result.place = WritePlace{std::move(dir), name, false, {}, {}};
        return result;
      }
      return Failed(error);
    }
    struct stat info {};
    if (fstat(entry.get(), &info) != 0) {
      return Failed(errno);
    }
    if (S_ISLNK(info.st_mode)) {
      if (++links > kMaxLinks) {
        return Failed(ELOOP);
      }
      struct stat dir_info {};
      if (fstat(dir.get(), &dir_info) != 0) {
        return Failed(errno);
      }
      // In a directory such as /tmp anyone can plant a link, so one is followed there only if it
      // belongs to the effective user or to the directory's owner.
      const bool shared = (dir_info.st_mode & S_ISVTX) != 0 && (dir_info.st_mode & S_IWOTH) != 0;
      if (shared && info.st_uid != geteuid() && info.st_uid != dir_info.st_uid) {
        WritePlaceResult result;
        result.refusal = "the symbolic link \"" + Joined(shown_dir, name) +
                         "\" sits in a sticky, world-writable directory and belongs to uid " +
                         std::to_string(info.st_uid) +
                         ", neither this user nor the directory's owner; it is not followed";
        return result;
      }
      std::string text;
      if (!ReadLinkText(entry.get(), static_cast<std::size_t>(info.st_size), text)) {
        return Failed(errno);
      }
      if (text.empty()) {
        return Failed(ENOENT);
      }
      if (text.front() != '/' && OnProcFs(dir.get())) {
        // A process's own links (/proc/self, /proc/self/fd/1 on a pipe) name
        // no path: only the kernel can follow them.
        UniqueFd target(openat(dir.get(), name.c_str(), O_PATH | O_CLOEXEC));
        struct stat target_info {};
        if (!target.valid() || fstat(target.get(), &target_info) != 0) {
          return Failed(errno);
        }
        if (S_ISDIR(target_info.st_mode)) {
          if (last) {
            return Failed(EISDIR);
          }
          dir = std::move(target);
          shown_dir = Joined(shown_dir, name);
          continue;
        }
        if (!last) {
          return Failed(ENOTDIR);
        }
        WritePlaceResult result;
        // The target's own descriptor is handed over and the directory left empty, since no
        // directory and name lead to such a target.
        result.place = WritePlace{{}, name, true, target_info, std::move(target)};
        return result;
      }
      const std::deque<std::string> hops = Components(text);
      // The link's names go before those still waiting: for "a/b" with a link a to "x/y", `rest`
      // becomes x, y, b. A relative text goes on from `dir`, which has not moved.
      rest.insert(rest.begin(), hops.begin(), hops.end());
      // `last` was set before the link's names were added, so it still says whether the link
      // itself ended the path.
      if (text.back() == '/' && last) {
        return Failed(EISDIR);
      }
      if (text.front() == '/') {
        dir.Reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!dir.valid()) {
          return Failed(errno);
        }
        shown_dir = "/";
      }
      if (rest.empty()) {  // a link to "/"
        return Failed(EISDIR);
      }
      continue;
    }
    if (last) {
      if (S_ISDIR(info.st_mode)) {
        return Failed(EISDIR);
      }
      WritePlaceResult result;
      result.place = WritePlace{std::move(dir), name, true, info, {}};
      return result;
    }
    if (!S_ISDIR(info.st_mode)) {
      return Failed(ENOTDIR);
    }
    // The descriptor already checked becomes the next directory, so a rename in between cannot
    // lead the walk elsewhere. A ".." is opened like other names and yields the real parent.
    dir = std::move(entry);
    shown_dir = Joined(shown_dir, name);
  }
  return Failed(EISDIR);  // a path of "." and ".." only
}

}  // namespace vh::files
