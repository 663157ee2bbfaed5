#include "board/output_path.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "board/hide_list.h"
#include "board/log_pattern.h"
#include "platform/failure/run_error.h"
#include "platform/files/place/dos_path.h"
#include "platform/files/place/file_identity.h"
#include "platform/files/place/file_place.h"
#include "platform/files/place/find_any_case.h"
#include "platform/files/writing/replacing_writer.h"
#include "platform/text/byte_text.h"

namespace vh::board {
namespace {

[[noreturn]] void Refuse(const OutputFile& output, const std::string& why) {
  throw RunError(ErrorKind::kCannotAccess,
                 "the " + output.role + " path \"" + output.path + "\" " + why);
}

// True when the place is the hide list a run in working_dir would read,
// also before the file exists: a bulletin there would become the hide list.
bool IsHideListPlace(const files::FilePlace& place, const std::string& working_dir) {
  return !place.object.valid() &&
         str::UpperCaseAscii(place.name) == str::UpperCaseAscii(kHideListName) &&
         files::SameFile(files::IdentifyFile(working_dir),
                         files::IdentifyOpenFile(place.dir.get()));
}

// True when the pattern of node logs would match the output's place once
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
  const std::optional<files::FileIdentity> here = files::IdentifyOpenFile(place.dir.get());
  if (!here) {
    return false;
  }
  const std::vector<std::string> dirs = PatternDirectories(pattern);
  return std::any_of(dirs.begin(), dirs.end(), [&](const std::string& dir) {
    return files::SameFile(files::IdentifyFile(dir), here);
  });
}

}  // namespace

void CheckOutputPath(const OutputFile& output,
                     const RunConfig& config,
                     const std::string& config_path,
                     const std::string& working_dir,
                     const std::vector<std::string>& node_logs,
                     const std::vector<OutputFile>& others_named) {
  const std::string& path = output.path;
  if (std::any_of(path.begin(), path.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    // A quoted configuration value can hold CR LF: no file of such a name
    // is one the BBS shows.
    Refuse(output, "holds a control character; give the path of the file without it");
  }
  if (const auto hint = files::DosPathHint(path)) {
    Refuse(output, std::string(*hint));
  }
  // An output that names the activity log, the configuration file or the
  // hide list would replace the BBS's log, our own configuration or the
  // list of who is hidden.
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
  for (const OutputFile& other : others_named) {
    others.push_back({other.path, other.role.c_str()});
  }
  const std::optional<files::FileIdentity> target = files::IdentifyFile(path);
  const files::FilePlaceResult located =
      path.empty() ? files::FilePlaceResult{} : files::LocateFile(path);
  for (const auto& other : others) {
    const bool hide_list = std::string_view(other.role) == "hide list";
    const std::optional<files::FileIdentity> theirs = files::IdentifyFile(other.path);
    // Two files not written yet are one when their places are: the same
    // directory and the same last name ("./a.out", "sub/../a.out").
    const bool same_place = !target && !theirs && !other.path.empty() &&
                            files::SamePlace(located, files::LocateFile(other.path));
    if (path == other.path || files::SameFile(target, theirs) || same_place ||
        (hide_list && located.place && IsHideListPlace(*located.place, working_dir))) {
      Refuse(output, std::string("names the ") + other.role + "; give the " + output.role +
                         " a file of its own");
    }
  }
  // An output not written yet that the pattern of node logs names would be
  // read as a node's log by the next run.
  if (!node_logs.empty() && located.place && PatternNames(config.log_path, *located.place)) {
    Refuse(output,
           "matches the activity log's pattern; give the " + output.role + " a file of its own");
  }
  if (const std::string refusal = files::ReplaceRefusal(located); !refusal.empty()) {
    throw RunError(ErrorKind::kCannotAccess,
                   "cannot write " + output.role + " \"" + path + "\": " + refusal);
  }
}

void CheckBulletinPath(const RunConfig& config,
                       const std::string& config_path,
                       const std::string& working_dir,
                       const std::vector<std::string>& node_logs) {
  CheckOutputPath({.path = config.bulletin_path, .role = "bulletin"}, config, config_path,
                  working_dir, node_logs);
}

}  // namespace vh::board
