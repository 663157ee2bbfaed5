#include "units/install_units.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "board/hide_list.h"
#include "board/log_pattern.h"
#include "board/output_path.h"
#include "board/run_config.h"
#include "platform/files/place/dos_path.h"
#include "platform/files/place/file_identity.h"
#include "platform/files/place/file_names.h"
#include "platform/files/place/find_any_case.h"
#include "platform/files/place/unique_fd.h"
#include "platform/files/writing/replacing_writer.h"
#include "platform/system/exit_status.h"
#include "platform/text/byte_text.h"
#include "platform/text/printable_text.h"
#include "platform/text/run_error.h"
#include "units/unit_texts.h"

namespace vh::units {
namespace {

constexpr const char* kSystemdRunDir = "/run/systemd/system";

std::optional<FoundFile> Found(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return FoundFile{.path = path,
                   .id = files::IdentityOf(info),
                   .uid = info.st_uid,
                   .gid = info.st_gid,
                   .mode = static_cast<unsigned>(info.st_mode & 07777)};
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Canonical(const std::string& path) {
  std::error_code error;
  const std::filesystem::path found = std::filesystem::canonical(path, error);
  return error ? files::AbsolutePath(path) : found.string();
}

std::optional<Account> AccountOf(unsigned uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result) != 0 || !result) {
    return std::nullopt;
  }
  Account account{.name = entry.pw_name, .uid = uid, .gid = entry.pw_gid, .groups = {}};
  int count = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  while (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count) + 64);
    count = static_cast<int>(groups.size());
  }
  account.groups.assign(groups.begin(), groups.begin() + count);
  return account;
}

std::string GroupNameOf(unsigned gid) {
  std::vector<char> buffer(16384);
  group entry{};
  group* result = nullptr;
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &result) != 0 || !result) {
    return std::to_string(gid);
  }
  return entry.gr_name;
}

// Whether the account may make files in the directory, tried as that user
// in a child process (so that ACLs and the groups count as they will).
bool WritableAs(const std::string& dir, const Account& account) {
  const pid_t child = ::fork();
  if (child < 0) {
    return false;
  }
  if (child == 0) {
    std::vector<gid_t> groups(account.groups.begin(), account.groups.end());
    const bool dropped = ::setgroups(groups.size(), groups.data()) == 0 &&
                         ::setgid(account.gid) == 0 && ::setuid(account.uid) == 0;
    ::_exit(dropped && ::access(dir.c_str(), W_OK | X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Removes what the services kept for a board (their StateDirectory=): its
// contents by a child process that is the directory's owner, so that no
// link the owner put there can lead root's hand elsewhere, then the
// directory itself, which stands in root's /var/lib/vespholo. (The units'
// commands run on one thread: the child may allocate.) False when
// something is left.
bool RemoveKeptState(const std::string& dir) {
  struct stat info {};
  if (::lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return false;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    return false;
  }
  if (child == 0) {
    const bool dropped =
        info.st_uid == 0 ||
        (::setgroups(0, nullptr) == 0 && ::setgid(info.st_gid) == 0 && ::setuid(info.st_uid) == 0);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
      if (dropped) {
        std::filesystem::remove_all(entry.path(), error);
      }
    }
    ::_exit(dropped && !error ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return ::rmdir(dir.c_str()) == 0;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The drop-ins of the board's units, or of their templates, that are not
// ours: the sysop's own settings.
std::vector<std::string> OtherDropIns(const BoardUnits& units, const std::string& unit_dir) {
  std::vector<std::string> others;
  for (const std::string* unit :
       {&units.service, &units.path, &units.timer, &units.publish_service, &units.publish_path}) {
    const std::size_t at = unit->find('@');
    for (const std::string& name :
         {*unit, unit->substr(0, at + 1) + unit->substr(unit->rfind('.'))}) {
      std::error_code error;
      for (const auto& entry :
           std::filesystem::directory_iterator(unit_dir + "/" + name + ".d", error)) {
        const std::string file = entry.path().filename().string();
        if (file != kDropInName && file.size() > 5 && file.ends_with(".conf")) {
          others.push_back(entry.path().string());
        }
      }
    }
  }
  std::sort(others.begin(), others.end());
  return others;
}

// A board as the path of its configuration names it: the directory, after
// its links, and the configuration's path in it.
struct BoardPlace {
  std::string dir;
  std::string config_path;
};

BoardPlace PlaceOfBoard(const std::string& config_path) {
  const std::string given = files::AbsolutePath(config_path);
  const std::string dir = Canonical(files::DirectoryPart(given));
  return {.dir = dir,
          .config_path = dir + (dir == "/" ? "" : "/") + given.substr(given.rfind('/') + 1)};
}

// Makes the board's directory the working one, as a run's.
void EnterBoardDir(const std::string& dir) {
  if (::chdir(dir.c_str()) != 0) {
    throw UnitsError("cannot work in the board's directory " + dir + ": " + std::strerror(errno));
  }
}

// The logs the configuration names, and for a pattern the directories new
// node logs would appear in; refuses a bulletin path a run would refuse.
void AddLogs(const board::RunConfig& run_config,
             const std::string& config_path,
             BoardFacts& facts) {
  if (run_config.log_path.empty()) {
    throw UnitsError("the configuration " + config_path + " gives no activity log path");
  }
  if (const auto hint = files::DosPathHint(run_config.log_path)) {
    throw UnitsError("the activity log path \"" + run_config.log_path + "\" " + std::string(*hint));
  }
  const board::LogFiles logs = board::FindActivityLogs(run_config.log_path);
  facts.log_pattern = logs.pattern;
  board::CheckBulletinPath(run_config, config_path, ".",
                           logs.pattern ? logs.paths : std::vector<std::string>{});
  for (const std::string& log : logs.paths) {
    const std::string path = files::AbsolutePath(log);
    facts.logs.push_back({.path = path, .file = Found(path)});
  }
  if (logs.pattern) {
    for (const std::string& dir : board::PatternDirectories(run_config.log_path)) {
      const std::string path = files::AbsolutePath(dir);
      facts.log_dirs.push_back({.path = path, .file = Found(path)});
    }
  }
}

// The bulletin, the directory it is replaced in and who owns that, with
// the names of the groups the runs may run in.
void AddBulletin(const board::RunConfig& run_config, BoardFacts& facts) {
  facts.bulletin_path = files::AbsolutePath(run_config.bulletin_path);
  facts.bulletin = Found(facts.bulletin_path);
  const std::string target =
      files::AbsolutePath(files::ReplacementTarget(run_config.bulletin_path));
  const std::string bulletin_dir = Canonical(files::DirectoryPart(target));
  const std::optional<FoundFile> found_dir = Found(bulletin_dir);
  if (!found_dir || !IsDirectory(bulletin_dir)) {
    throw UnitsError("the bulletin's directory " + bulletin_dir +
                     " does not exist: make it, owned by the board's user");
  }
  facts.bulletin_dir = *found_dir;
  facts.bulletin_dir_owner = AccountOf(found_dir->uid);
  std::vector<unsigned> gids = {found_dir->gid};
  if (facts.bulletin_dir_owner) {
    gids.push_back(facts.bulletin_dir_owner->gid);
  }
  for (const unsigned gid : gids) {
    facts.group_names[gid] = GroupNameOf(gid);
  }
}

// The hide list a run in the working directory reads, when there is one.
std::optional<FoundFile> FoundHideList() {
  const std::string hide_list = files::FindFileAnyCase(".", board::kHideListName);
  std::optional<FoundFile> found = Found(hide_list);
  if (found) {
    found->path = files::AbsolutePath(hide_list);
  }
  return found;
}

// Refuses to plan a step whose program is not installed beside this one.
void RequireBeside(const std::string& bin_dir, const std::string& program, const char* what) {
  if (!Found(bin_dir + "/" + program)) {
    throw UnitsError("no " + program + " beside this vespholo in " + bin_dir + ", to write " +
                     what + " with");
  }
}

// The page at `path` (absolute) and its directory, and whether the
// bulletin's owner may write there.
PageFacts PageAt(const std::string& path, const std::optional<Account>& owner) {
  PageFacts page{.path = path, .dir = std::nullopt, .existing = Found(path)};
  struct stat info {};
  if (page.existing && ::stat(page.path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    throw UnitsError("the page " + page.path + " is there and not a regular file");
  }
  const std::string page_dir = files::DirectoryPart(path);
  if (const std::optional<FoundFile> dir = Found(page_dir)) {
    if (!IsDirectory(page_dir)) {
      throw UnitsError("the page's directory " + page_dir + " is not a directory");
    }
    page.dir = dir;
    page.dir_writable = owner && WritableAs(page_dir, *owner);
  }
  return page;
}

// Removes one of the board's drop-ins, and its directory when that is left
// empty.
void RemoveDropIn(const std::string& path) {
  if (::unlink(path.c_str()) != 0) {
    throw UnitsError("cannot remove " + path + ": " + std::strerror(errno));
  }
  ::rmdir(files::DirectoryPart(path).c_str());
}

// What one run of the units command has done so far, for its report.// What one run of the units
// command has done so far, for its report.
class UnitsRun {
 public:
  explicit UnitsRun(const UnitsHost& host) : host_(host) {}

  system::RunOutcome Install(const UnitsCommand& command);
  system::RunOutcome Remove(const UnitsCommand& command);
  /// Ends on the message, with what was done so far reported.
  system::RunOutcome Fail(const std::string& message) const {
    return {.status = system::kExitError, .message = PrintableCause(message), .report = report_};
  }

 private:
  void Say(const std::string& line) { report_ += PrintableCause(line) + "\n"; }
  system::RunOutcome Done() const {
    return {.status = system::kExitOk, .message = {}, .report = report_};
  }
  int Ask(const std::vector<std::string>& arguments) { return host_.systemctl->Run(arguments); }
  void MustSystemctl(const std::vector<std::string>& arguments);
  BoardFacts Gather(const UnitsCommand& command);
  void RemoveDropInsNotWanted(const UnitPlan& plan);
  void EnableUnits(const UnitPlan& plan);
  system::RunOutcome FirstRuns(const BoardFacts& facts, const UnitPlan& plan);
  void RefuseOtherConfig(const BoardUnits& units, const std::string& config_path);
  void MakePageDir(const std::string& dir, unsigned uid, unsigned gid);
  void WriteDropIn(const DropIn& drop_in);

  const UnitsHost& host_;
  std::string report_;
};

void UnitsRun::MustSystemctl(const std::vector<std::string>& arguments) {
  const int status = Ask(arguments);
  if (status != 0) {
    std::string line = "systemctl";
    for (const std::string& argument : arguments) {
      line += " " + argument;
    }
    throw UnitsError(line + " failed (status " + std::to_string(status) + ")");
  }
}

// The board as a run in its directory meets it. Leaves the working
// directory there, as a run's.
BoardFacts UnitsRun::Gather(const UnitsCommand& command) {
  BoardFacts facts;
  facts.unit_dir = host_.unit_dir;
  facts.bin_dir = host_.bin_dir;
  // The page's path is read from the caller's working directory, before
  // the board's takes its place.
  std::optional<std::string> page_path;
  if (command.html) {
    page_path = files::AbsolutePath(*command.html);
  }
  const BoardPlace board = PlaceOfBoard(command.config_path);
  const std::optional<FoundFile> config = Found(board.config_path);
  if (!config) {
    throw UnitsError("cannot open " +
                     files::QuotedFileName("configuration file", command.config_path) + ": " +
                     std::strerror(errno));
  }
  facts.config = *config;
  facts.board_dir = Found(board.dir).value_or(FoundFile{.path = board.dir});
  EnterBoardDir(board.dir);
  const board::RunConfig run_config = board::ReadRunConfig(board.config_path);
  AddLogs(run_config, board.config_path, facts);
  AddBulletin(run_config, facts);
  facts.hide_list = FoundHideList();
  if (command.stats) {
    RequireBeside(host_.bin_dir, "vespholo-stats", "the statistics");
    facts.stats = true;
  }
  if (page_path) {
    RequireBeside(host_.bin_dir, "vespholo-view", "the page");
    facts.page = PageAt(*page_path, facts.bulletin_dir_owner);
  }
  return facts;
}

// The units of a directory belong to one configuration: another one's
// drop-ins are not taken over.
void UnitsRun::RefuseOtherConfig(const BoardUnits& units, const std::string& config_path) {
  for (const std::string& path : DropInPaths(units, host_.unit_dir)) {
    if (!Found(path)) {
      continue;
    }
    const std::string installed = InstalledConfig(ReadWhole(path));
    if (installed.empty()) {
      throw UnitsError(path + " was not written by vespholo --install-units: move it away first");
    }
    if (installed != config_path) {
      throw UnitsError("the units of " + units.service.substr(0, units.service.rfind('.')) +
                       " were installed for " + installed +
                       ": remove them first (vespholo --remove-units " + installed + ")");
    }
  }
}

// Makes the page's directory and those missing above it, each one made
// beneath the last by descriptor, so that no link swapped in on the way is
// followed; the page's own directory is given to the account.
void UnitsRun::MakePageDir(const std::string& dir, unsigned uid, unsigned gid) {
  std::vector<std::string> missing;
  std::string existing = dir;
  while (!IsDirectory(existing)) {
    missing.push_back(existing.substr(existing.rfind('/') + 1));
    existing = files::DirectoryPart(existing);
  }
  files::UniqueFd parent(::open(existing.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
    if (!parent.valid() || (::mkdirat(parent.get(), name->c_str(), 0755) != 0 && errno != EEXIST)) {
      throw UnitsError("cannot make the page's directory " + dir + ": " + std::strerror(errno));
    }
    parent = files::UniqueFd(
        ::openat(parent.get(), name->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  if (!parent.valid() || ::fchown(parent.get(), uid, gid) != 0 ||
      ::fchmod(parent.get(), 0755) != 0) {
    throw UnitsError("cannot make the page's directory " + dir + ": " + std::strerror(errno));
  }
}

void UnitsRun::WriteDropIn(const DropIn& drop_in) {
  const std::string dir = files::DirectoryPart(drop_in.path);
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    throw UnitsError("cannot make " + dir + ": " + std::strerror(errno));
  }
  if (Found(drop_in.path) && ReadWhole(drop_in.path) == drop_in.text) {
    Say("unchanged " + drop_in.path + ": " + drop_in.summary);
    return;
  }
  files::ReplacingWriter writer(drop_in.path, "drop-in");
  writer.Write(drop_in.text);
  writer.Commit();
  Say("wrote " + drop_in.path + ": " + drop_in.summary);
}

// Removes the drop-ins of the board's units that the plan no longer has
// (a page or statistics no longer asked for).
void UnitsRun::RemoveDropInsNotWanted(const UnitPlan& plan) {
  std::vector<std::string> wanted_paths;
  for (const DropIn& drop_in : plan.drop_ins) {
    wanted_paths.push_back(drop_in.path);
  }
  for (const std::string& path : DropInPaths(plan.units, host_.unit_dir)) {
    if (std::find(wanted_paths.begin(), wanted_paths.end(), path) == wanted_paths.end() &&
        Found(path)) {
      RemoveDropIn(path);
      Say("removed " + path + ": no longer asked for");
    }
  }
}

// Disables the board's units the plan does not enable, enables those it
// does and restarts them, so that a path unit already running watches
// what its drop-in now names.
void UnitsRun::EnableUnits(const UnitPlan& plan) {
  for (const std::string& unit : {plan.units.path, plan.units.timer, plan.units.publish_path}) {
    if (std::find(plan.enable.begin(), plan.enable.end(), unit) == plan.enable.end() &&
        Ask({"is-enabled", "--quiet", unit}) == 0) {
      MustSystemctl({"disable", "--now", "--quiet", unit});
      Say("disabled and stopped " + unit);
    }
  }
  std::vector<std::string> enable = {"enable", "--quiet"};
  enable.insert(enable.end(), plan.enable.begin(), plan.enable.end());
  MustSystemctl(enable);
  std::vector<std::string> restart = {"restart"};
  restart.insert(restart.end(), plan.enable.begin(), plan.enable.end());
  MustSystemctl(restart);
  for (const std::string& unit : plan.enable) {
    Say("enabled and started " + unit);
  }
}

// The first run, at once, so that the bulletin is up to date when the
// command ends; then the page and the statistics from it.
system::RunOutcome UnitsRun::FirstRuns(const BoardFacts& facts, const UnitPlan& plan) {
  struct stat old_info {};
  const bool had_bulletin = ::stat(facts.bulletin_path.c_str(), &old_info) == 0;
  if (Ask({"start", plan.units.service}) != 0) {
    return Fail("the units are installed, but the first run failed: \"journalctl -u " +
                plan.units.service + "\" says why");
  }
  struct stat new_info {};
  const bool has_bulletin = ::stat(facts.bulletin_path.c_str(), &new_info) == 0;
  const bool written =
      has_bulletin && (!had_bulletin ||
                       !files::SameFile(files::IdentityOf(new_info), files::IdentityOf(old_info)) ||
                       new_info.st_mtim.tv_sec != old_info.st_mtim.tv_sec ||
                       new_info.st_mtim.tv_nsec != old_info.st_mtim.tv_nsec);
  Say("ran " + plan.units.service + ": " +
      (written ? "wrote the bulletin " + facts.bulletin_path
               : std::string("no calls of today yet, so no new bulletin")));
  if ((facts.page || facts.stats) && has_bulletin) {
    const std::string what = facts.page && facts.stats ? "the page and the statistics"
                             : facts.page              ? "the page"
                                                       : "the statistics";
    if (Ask({"start", plan.units.publish_service}) != 0) {
      return Fail("the units are installed, but writing " + what + " failed: \"journalctl -u " +
                  plan.units.publish_service + "\" says why");
    }
    std::string wrote = facts.page ? "wrote the page " + facts.page->path : std::string();
    if (facts.stats) {
      wrote += (wrote.empty() ? "wrote " : " and ") + std::string("the statistics in ") +
               facts.bulletin_dir.path;
    }
    Say("ran " + plan.units.publish_service + ": " + wrote);
  }
  return Done();
}

system::RunOutcome UnitsRun::Install(const UnitsCommand& command) {
  const BoardFacts facts = Gather(command);
  const UnitPlan plan = PlanUnits(facts);
  RefuseOtherConfig(plan.units, facts.config.path);
  if (!plan.make_page_dir.empty()) {
    MakePageDir(plan.make_page_dir, plan.uid, plan.gid);
    Say("made " + plan.make_page_dir + " for the page, owned by " + plan.account);
  }
  for (const DropIn& drop_in : plan.drop_ins) {
    WriteDropIn(drop_in);
  }
  RemoveDropInsNotWanted(plan);
  MustSystemctl({"daemon-reload"});
  EnableUnits(plan);
  for (const std::string& note : plan.notes) {
    Say("note: " + note);
  }
  for (const std::string& other : OtherDropIns(plan.units, host_.unit_dir)) {
    Say("note: " + other + " is read too, after " + kDropInName + ": its settings win");
  }
  return FirstRuns(facts, plan);
}

system::RunOutcome UnitsRun::Remove(const UnitsCommand& command) {
  const BoardPlace board = PlaceOfBoard(command.config_path);
  const std::string& config_path = board.config_path;
  const BoardUnits units = UnitsOfInstance(EscapeUnitPath(board.dir));
  RefuseOtherConfig(units, config_path);
  bool anything = false;
  for (const std::string& unit : {units.path, units.timer, units.publish_path}) {
    if (Ask({"is-enabled", "--quiet", unit}) == 0) {
      MustSystemctl({"disable", "--now", "--quiet", unit});
      Say("disabled and stopped " + unit);
      anything = true;
    }
  }
  Ask({"stop", units.service, units.publish_service});
  // What the services kept (StateDirectory=) goes with them.
  const std::string kept = host_.state_dir + "/vespholo/" + EscapeUnitPath(board.dir);
  if (Found(kept)) {
    Say(RemoveKeptState(kept) ? "removed " + kept : "note: cannot remove all of " + kept);
    anything = true;
  }
  for (const std::string& path : DropInPaths(units, host_.unit_dir)) {
    if (!Found(path)) {
      continue;
    }
    RemoveDropIn(path);
    Say("removed " + path);
    anything = true;
  }
  if (!anything) {
    Say("no units are installed for " + config_path);
    return Done();
  }
  MustSystemctl({"daemon-reload"});
  for (const std::string& unit :
       {units.service, units.path, units.timer, units.publish_service, units.publish_path}) {
    if (Ask({"is-failed", "--quiet", unit}) == 0) {
      Ask({"reset-failed", unit});
    }
  }
  Say("the board's files are left as they are");
  return Done();
}

}  // namespace

bool IsUnitsCommand(std::string_view first_argument) {
  const std::string flag = str::UpperCaseAscii(first_argument);
  return flag == "--INSTALL-UNITS" || flag == "--REMOVE-UNITS";
}

std::optional<UnitsCommand> ParseUnitsCommand(const std::vector<std::string>& arguments,
                                              std::string& error) {
  UnitsCommand command;
  const std::string first = arguments.empty() ? "" : str::UpperCaseAscii(arguments[0]);
  command.action =
      first == "--REMOVE-UNITS" ? UnitsCommand::Action::kRemove : UnitsCommand::Action::kInstall;
  const std::string name = arguments.empty() ? "" : arguments[0];
  bool have_config = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--stats" && command.action == UnitsCommand::Action::kInstall) {
      command.stats = true;
    } else if (argument == "--html" && command.action == UnitsCommand::Action::kInstall) {
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
        error = "--html needs the path of the page to write";
        return std::nullopt;
      }
      command.html = arguments[++i];
    } else if (argument.size() > 1 && argument[0] == '-') {
      error = name + " does not take " + argument;
      return std::nullopt;
    } else if (have_config) {
      error = name + " takes one configuration file";
      return std::nullopt;
    } else {
      command.config_path = argument;
      have_config = true;
    }
  }
  if (!have_config || command.config_path.empty()) {
    error = name + " needs the board's configuration file";
    return std::nullopt;
  }
  return command;
}

int SystemSystemctl::Run(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {"systemctl"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    return 127;
  }
  if (child == 0) {
    // Our standard output is the report; what systemctl says goes beside
    // our own messages.
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      return 127;
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

UnitsHost ThisHost(Systemctl& systemctl) {
  UnitsHost host;
  host.root = ::geteuid() == 0;
  host.systemd_running = IsDirectory(kSystemdRunDir);
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  host.bin_dir = error ? "/usr/bin" : exe.parent_path().string();
  host.systemctl = &systemctl;
  return host;
}

system::RunOutcome RunUnitsCommand(const UnitsCommand& command, const UnitsHost& host) {
  const char* name =
      command.action == UnitsCommand::Action::kInstall ? "--install-units" : "--remove-units";
  if (!host.root) {
    return {.status = system::kExitError,
            .message = std::string(name) +
                       " changes the system's units and needs root: run it "
                       "with sudo; nothing was written",
            .report = {}};
  }
  if (!host.systemd_running) {
    return {.status = system::kExitError,
            .message = std::string("systemd is not running on this machine (no ") + kSystemdRunDir +
                       "), so there are no units to " +
                       (command.action == UnitsCommand::Action::kInstall ? "install" : "remove") +
                       "; nothing was written (a crontab line runs the bulletin instead: man "
                       "vespholo)",
            .report = {}};
  }
  // Reading the configuration as a run does takes the run's working
  // directory, the board's; the caller's is given back at the end.
  struct BackToWorkingDir {
    files::UniqueFd dir{::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    ~BackToWorkingDir() {
      if (dir.valid() && ::fchdir(dir.get()) != 0) {
        std::perror("vespholo: cannot return to the working directory");
      }
    }
  } back_to_working_dir;
  UnitsRun run(host);
  try {
    return command.action == UnitsCommand::Action::kInstall ? run.Install(command)
                                                            : run.Remove(command);
  } catch (const std::bad_alloc&) {
    return run.Fail("out of memory");
  } catch (const std::exception& error) {
    // UnitsError, and RunError from reading the configuration as a run does.
    return run.Fail(error.what());
  }
}

}  // namespace vh::units
