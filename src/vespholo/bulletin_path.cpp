#include "vespholo/bulletin_path.h"

#include <fnmatch.h>
#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <vector>

#include "platform/files/dos_path.h"
#include "platform/files/file_id.h"
#include "platform/files/file_place.h"
#include "platform/files/find_any_case.h"
#include "platform/files/replacing_writer.h"
#include "platform/text/byte_text.h"
#include "platform/text/run_error.h"
#include "vespholo/hide_list.h"

namespace vh::app {
namespace {

bool SameFile(const files::FileId& a, const files::FileId& b) {
  return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
  throw RunError(ErrorKind::kCannotAccess, "the bulletin path \"" + path + "\" " + why);
}

// True when the place is the hide list a run in working_dir would read,
// also before the file exists: a bulletin there would become the hide list.
bool IsHideListPlace(const files::FilePlace& place, const std::string& working_dir) {
  struct stat here {};
  struct stat there {};
  return !place.object.valid() &&
         str::UpperCaseAscii(place.name) == str::UpperCaseAscii(kHideListName) &&
         stat(working_dir.c_str(), &here) == 0 && fstat(place.dir.get(), &there) == 0 &&
         here.st_dev == there.st_dev && here.st_ino == there.st_ino;
}

// The directories the directory part of a log pattern names, as a run's
// matching would reach them (through links).
std::vector<struct stat> PatternDirectories(const std::string& dir_pattern) {
  std::vector<struct stat> dirs;
  glob_t found{};
  const int result =
      ::glob(dir_pattern.c_str(), GLOB_NOSORT | GLOB_NOESCAPE | GLOB_ONLYDIR, nullptr, &found);
  struct FreeAtEnd {
    glob_t& found;
    ~FreeAtEnd() { ::globfree(&found); }
  } free_at_end{found};
  if (result == GLOB_NOSPACE) {
    throw std::bad_alloc();
  }
  for (std::size_t i = 0; result == 0 && i < found.gl_pathc; ++i) {
    struct stat info {};
    if (::stat(found.gl_pathv[i], &info) == 0 && S_ISDIR(info.st_mode)) {
      dirs.push_back(info);
    }
  }
  return dirs;
}

// True when the pattern of node logs would match the bulletin's place once
// it is written: the place's directory, as found, is one the pattern's
// directory part names (the same device and inode, however the two paths
// are spelled), and its name matches the pattern's last part.
bool PatternNames(const std::string& pattern, const files::FilePlace& place) {
  if (!place.dir.valid()) {
    return false;  // a pipe or device: never read as a log
  }
  const std::size_t slash = pattern.rfind('/');
  const std::string name_pattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (::fnmatch(name_pattern.c_str(), place.name.c_str(), FNM_PERIOD | FNM_NOESCAPE) != 0) {
    return false;
  }
  const std::string dir_pattern = slash == std::string::npos ? "."
                                  : slash == 0               ? "/"
                                                             : pattern.substr(0, slash);
  struct stat here {};
  if (fstat(place.dir.get(), &here) != 0) {
    return false;
  }
  const std::vector<struct stat> dirs = PatternDirectories(dir_pattern);
  return std::any_of(dirs.begin(), dirs.end(), [&](const struct stat& dir) {
    return dir.st_dev == here.st_dev && dir.st_ino == here.st_ino;
  });
}

}  // namespace

void CheckBulletinPath(const RunConfig& config,
                       const std::string& config_path,
                       const std::string& working_dir,
                       const std::vector<std::string>& node_logs) {
  const std::string& path = config.bulletin_path;
  if (std::any_of(path.begin(), path.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    // A quoted configuration value can hold CR LF: no file of such a name
    // is one the BBS shows.
    Refuse(path, "holds a control character; give the path of the file without it");
  }
  if (const auto hint = files::DosPathHint(path)) {
    Refuse(path, std::string(*hint));
  }
  // A bulletin path that names the activity log, the configuration file or
  // the hide list would replace the BBS's log, our own configuration or
  // the list of who is hidden with the bulletin.
  struct Other {
    std::string path;
    const char* role;
  };
  std::vector<Other> others = {{config.log_path, "activity log"},
                               {config_path, "configuration file"},
                               {files::FindFileAnyCase(working_dir, kHideListName), "hide list"}};
  for (const std::string& node_log : node_logs) {
    others.push_back({node_log, "activity log"});
  }
  const files::FileId bulletin = files::IdentifyFile(path);
  const files::FilePlaceResult located =
      path.empty() ? files::FilePlaceResult{} : files::LocateFile(path);
  for (const auto& other : others) {
    const bool hide_list = std::string_view(other.role) == "hide list";
    if (path == other.path || SameFile(bulletin, files::IdentifyFile(other.path)) ||
        (hide_list && located.place && IsHideListPlace(*located.place, working_dir))) {
      Refuse(path,
             std::string("names the ") + other.role + "; give the bulletin a file of its own");
    }
  }
  // A bulletin not written yet that the pattern of node logs names would be
  // read as a node's log by the next run.
  if (!node_logs.empty() && located.place && PatternNames(config.log_path, *located.place)) {
    Refuse(path, "matches the activity log's pattern; give the bulletin a file of its own");
  }
  if (const std::string refusal = files::ReplaceRefusal(located); !refusal.empty()) {
    throw RunError(ErrorKind::kCannotAccess, "cannot write bulletin \"" + path + "\": " + refusal);
  }
}

}  // namespace vh::app
