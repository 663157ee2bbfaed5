#include "units/read_board.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "board/hide_list.h"
#include "board/log_pattern.h"
#include "board/output_path.h"
#include "board/run_config.h"
#include "platform/files/place/dos_path.h"
#include "platform/files/place/file_names.h"
#include "platform/files/place/find_any_case.h"
#include "platform/files/place/unique_fd.h"
#include "platform/files/writing/replacing_writer.h"
#include "units/facts_text.h"
#include "units/trust_facts.h"
#include "units/trust_rules.h"
#include "units/unit_texts.h"

namespace vh::units {
namespace {

std::string Canonical(const std::string& path) {
  std::error_code error;
  const std::filesystem::path found = std::filesystem::canonical(path, error);
  return error ? files::AbsolutePath(path) : found.string();
}

// Makes the board's directory the working one, as a run's.
void EnterBoardDir(const std::string& dir) {
  if (::chdir(dir.c_str()) != 0) {
    throw UnitsError("cannot work in the board's directory " + dir + ": " + std::strerror(errno));
  }
}

// Refuses the steps where a user other than `uid` and root may change one.
void RequireTrust(const std::vector<PathStep>& steps, unsigned uid, TrustRule rule) {
  const std::string refusal = TrustRefusal(steps, uid, rule, AccountsOf(steps, {uid}));
  if (!refusal.empty()) {
    throw UnitsError(refusal);
  }
}

// The steps of a walk up to what it leads to: the directories and links
// that decide where it leads.
std::vector<PathStep> WayOf(const Walk& walk) {
  std::vector<PathStep> way = walk.steps;
  if (walk.found && !way.empty() && !way.back().directory) {
    way.pop_back();
  }
  return way;
}

// For a board that runs as root: the way to `dir` and `dir` itself, which
// root reads or writes in, must be root's alone. A directory that does
// not exist yet is judged by the nearest one above it that does.
void RequireRootDirectory(std::string dir, const std::string& what) {
  for (;;) {
    if (const std::optional<Walk> walk = WalkToDirectory(dir, what)) {
      RequireTrust(walk->steps, 0, TrustRule::kRootBoard);
      return;
    }
    const std::string above = files::DirectoryPart(dir);
    if (above == dir) {
      return;
    }
    dir = above;
  }
}

// The walk to the bulletin, which must have a directory to be replaced in.
Walk BulletinWalk(const std::string& bulletin_path) {
  std::optional<Walk> walk = WalkToFile(bulletin_path, "the bulletin path");
  if (!walk) {
    const std::string dir =
        files::AbsolutePath(files::DirectoryPart(files::ReplacementTarget(bulletin_path)));
    throw UnitsError("the bulletin's directory " + dir +
                     " does not exist: make it, owned by the board's user");
  }
  return std::move(*walk);
}

// A log the units watch, or a directory of a pattern's: where it is after
// its links, and what is there; as it stands (absolute) when a directory
// on its way is not there yet.
WatchedPlace Watched(const std::string& path, bool directory, bool root) {
  const std::string what = directory ? "the activity log's directory" : "the activity log";
  const std::optional<Walk> walk = directory ? WalkToDirectory(path, what) : WalkToFile(path, what);
  if (!walk) {
    if (root) {
      RequireRootDirectory(files::DirectoryPart(FromWorkingDir(path)), what);
    }
    return {.path = files::AbsolutePath(path), .file = std::nullopt};
  }
  if (root) {
    std::vector<PathStep> way = WayOf(*walk);
    CountWhole(way, walk->dir);
    RequireTrust(way, 0, TrustRule::kRootBoard);
  }
  return {.path = walk->resolved, .file = walk->found};
}

// The directory a pattern of node logs is read from before any wildcard:
// what glob lists, so what root must be able to trust first.
std::string FixedPartOf(const std::string& pattern) {
  std::string dir = files::DirectoryPart(pattern);
  while (board::HoldsWildcard(dir)) {
    dir = files::DirectoryPart(dir);
  }
  return FromWorkingDir(dir);
}

// The logs the configuration names, and for a pattern the directories new
// node logs would appear in; refuses a bulletin path a run would refuse.
void AddLogs(const board::RunConfig& run_config,
             const std::string& config_path,
             bool root,
             BoardFacts& facts) {
  if (run_config.log_path.empty()) {
    throw UnitsError("the configuration " + config_path + " gives no activity log path");
  }
  if (const auto hint = files::DosPathHint(run_config.log_path)) {
    throw UnitsError("the activity log path \"" + run_config.log_path + "\" " + std::string(*hint));
  }
  if (root && board::HoldsWildcard(run_config.log_path)) {
    RequireRootDirectory(FixedPartOf(run_config.log_path), "the activity log's directory");
  }
  const board::LogFiles logs = board::FindActivityLogs(run_config.log_path);
  facts.log_pattern = logs.pattern;
  board::CheckBulletinPath(run_config, config_path, ".",
                           logs.pattern ? logs.paths : std::vector<std::string>{});
  for (const std::string& log : logs.paths) {
    facts.logs.push_back(Watched(log, false, root));
  }
  if (logs.pattern) {
    for (const std::string& dir : board::PatternDirectories(run_config.log_path)) {
      facts.log_dirs.push_back(Watched(dir, true, root));
    }
  }
}

// The bulletin as the runs replace it, and the directory it is replaced
// in, which must be this user's: whose it is decided whom the runs run
// as. The way there may be changed by no one else; for root, neither may
// the directory.
void AddBulletin(const board::RunConfig& run_config, unsigned uid, BoardFacts& facts) {
  const Walk bulletin = BulletinWalk(run_config.bulletin_path);
  facts.bulletin_path = bulletin.resolved;
  facts.bulletin = bulletin.found;
  const std::optional<Walk> dir = WalkToDirectory(bulletin.dir, "the bulletin's directory");
  if (!dir || dir->found->uid != uid) {
    throw UnitsError("the bulletin's directory " + bulletin.dir +
                     " changed while the board was read: run the command again");
  }
  facts.bulletin_dir = *dir->found;
  std::vector<PathStep> way = WayOf(bulletin);
  if (uid == 0) {
    CountWhole(way, bulletin.dir);
    RequireTrust(way, 0, TrustRule::kRootBoard);
    return;
  }
  // Who else may write in the directory does not change whose it is.
  std::erase_if(way,
                [&](const PathStep& step) { return step.directory && step.path == bulletin.dir; });
  RequireTrust(way, uid, TrustRule::kBulletinWay);
}

// The hide list a run in the working directory reads, when there is one.
std::optional<FoundFile> FoundHideList() {
  const std::string hide_list = files::FindFileAnyCase(".", board::kHideListName);
  const std::optional<Walk> walk = WalkToFile(hide_list, "the hide list");
  return walk ? walk->found : std::nullopt;
}

// The page at `path` (from the root) and its directory, and whether this
// user may write there; for root, only where root alone may change them.
PageFacts PageAt(const std::string& path, bool root) {
  const std::optional<Walk> walk = WalkToFile(path, "the page");
  if (!walk) {
    if (root) {
      RequireRootDirectory(files::DirectoryPart(path), "the page's directory");
    }
    return {.path = files::AbsolutePath(path), .dir = std::nullopt, .existing = std::nullopt};
  }
  if (walk->found && !walk->regular) {
    throw UnitsError("the page " + walk->resolved + " is there and not a regular file");
  }
  if (root) {
    std::vector<PathStep> way = WayOf(*walk);
    CountWhole(way, walk->dir);
    RequireTrust(way, 0, TrustRule::kRootBoard);
  }
  const std::optional<Walk> dir = WalkToDirectory(walk->dir, "the page's directory");
  return {.path = walk->resolved,
          .dir = dir ? dir->found : std::nullopt,
          .existing = walk->found,
          .dir_writable = ::access(walk->dir.c_str(), W_OK | X_OK) == 0};
}

}  // namespace

std::string FromWorkingDir(const std::string& path) {
  if (path.empty() || path.front() == '/') {
    return path;
  }
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? files::AbsolutePath(path) : here.string() + "/" + path;
}

BoardPlace PlaceOfBoard(const std::string& config_path) {
  const std::string given = FromWorkingDir(config_path);
  const std::string dir = Canonical(files::DirectoryPart(given));
  return {.dir = dir,
          .config_path = dir + (dir == "/" ? "" : "/") + given.substr(given.rfind('/') + 1)};
}

Walk ConfigWalk(const BoardPlace& board) {
  std::optional<Walk> walk = WalkToFile(board.config_path, "the configuration");
  if (!walk || !walk->found) {
    throw UnitsError("cannot open " +
                     files::QuotedFileName("configuration file", board.config_path) + ": " +
                     std::strerror(ENOENT));
  }
  // What is no regular file is never read as a configuration: its reader
  // refuses it in its own words, whoever may change it.
  if (!walk->regular) {
    walk->steps.pop_back();
  }
  CountWhole(walk->steps, walk->dir);
  CountWhole(walk->steps, board.dir);
  return std::move(*walk);
}

std::string ReadRunUser(const BoardPlace& board) {
  EnterBoardDir(board.dir);
  const board::RunConfig run_config = board::ReadRunConfig(board.config_path);
  const Walk bulletin = BulletinWalk(run_config.bulletin_path);
  const std::optional<Walk> dir = WalkToDirectory(bulletin.dir, "the bulletin's directory");
  if (!dir) {
    throw UnitsError("the bulletin's directory " + bulletin.dir + " does not exist");
  }
  return WriteRunUserText(*dir->found);
}

void MakePageDir(const std::string& dir, unsigned uid, unsigned gid) {
  const std::string existing = NearestDirectory(dir);
  std::vector<std::string> missing;
  for (std::string below = dir; below != existing; below = files::DirectoryPart(below)) {
    missing.push_back(below.substr(below.rfind('/') + 1));
  }
  const auto fail = [&] {
    throw UnitsError("cannot make the page's directory " + dir + ": " + std::strerror(errno));
  };
  if (missing.empty()) {
    throw UnitsError("the page's directory " + dir + " appeared meanwhile: run the command again");
  }
  files::UniqueFd parent(::open(existing.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::string made_path = existing == "/" ? "" : existing;
  for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
    made_path += "/" + *name;
    if (!parent.valid() || (::mkdirat(parent.get(), name->c_str(), 0755) != 0 && errno != EEXIST)) {
      fail();
    }
    parent = files::UniqueFd(
        ::openat(parent.get(), name->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // One that another user made meanwhile is not gone into.
    struct stat made {};
    if (!parent.valid() || ::fstat(parent.get(), &made) != 0) {
      fail();
    }
    if (made.st_uid != ::geteuid()) {
      throw UnitsError("the directory " + made_path +
                       " on the way to the page's was made by another user meanwhile");
    }
  }
  if (!parent.valid() || ::fchown(parent.get(), uid, gid) != 0 ||
      ::fchmod(parent.get(), 0755) != 0) {
    throw UnitsError("cannot make the page's directory " + dir + ": " + std::strerror(errno));
  }
}

std::string NearestDirectory(std::string dir) {
  struct stat info {};
  while (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    const std::string above = files::DirectoryPart(dir);
    if (above == dir) {
      break;
    }
    dir = above;
  }
  return dir;
}

void CompleteFacts(BoardFacts& facts,
                   const BoardReading& reading,
                   const std::optional<Account>& bulletin_dir_owner) {
  facts.installed_for = reading.board.config_path;
  facts.stats = reading.stats;
  facts.bin_dir = reading.bin_dir;
  facts.unit_dir = reading.unit_dir;
  facts.bulletin_dir_owner = bulletin_dir_owner;
  std::vector<unsigned> gids = {facts.bulletin_dir.gid};
  if (bulletin_dir_owner) {
    gids.push_back(bulletin_dir_owner->gid);
  }
  for (const unsigned gid : gids) {
    facts.group_names[gid] = GroupNameOf(gid);
  }
}

std::string ReadBoardAsItsUser(const BoardReading& reading) {
  const unsigned uid = ::getuid();
  const bool root = uid == 0;
  EnterBoardDir(reading.board.dir);
  // The configuration decides what the runs do: no one but this user and
  // root may change it or the way to it.
  const Walk config = ConfigWalk(reading.board);
  RequireTrust(config.steps, uid, TrustRule::kConfiguration);
  const board::RunConfig run_config = board::ReadRunConfig(reading.board.config_path);
  BoardFacts facts;
  facts.config = *config.found;
  const std::optional<Walk> board_dir = WalkToDirectory(reading.board.dir, "the board's directory");
  if (!board_dir) {
    throw UnitsError("the board's directory " + reading.board.dir + " is gone");
  }
  facts.board_dir = *board_dir->found;
  AddLogs(run_config, reading.board.config_path, root, facts);
  AddBulletin(run_config, uid, facts);
  facts.hide_list = FoundHideList();
  if (reading.page_path) {
    facts.page = PageAt(*reading.page_path, root);
  }
  // Nothing is made for a board that cannot be given its units.
  BoardFacts planned = facts;
  CompleteFacts(planned, reading, AccountOf(uid));
  const UnitPlan plan = PlanUnits(planned);
  if (!plan.make_page_dir.empty() &&
      ::access(NearestDirectory(plan.make_page_dir).c_str(), W_OK | X_OK) == 0) {
    MakePageDir(plan.make_page_dir, plan.uid, plan.gid);
    facts.made_page_dir = plan.make_page_dir;
    facts.page = PageAt(*reading.page_path, root);
  }
  return WriteFactsText(facts);
}

}  // namespace vh::units
