#include "units/install_units.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/failure/caught_failure.h"
#include "platform/files/place/file_identity.h"
#include "platform/files/place/file_names.h"
#include "platform/files/writing/replacing_writer.h"
#include "platform/system/argument_reader.h"
#include "platform/system/exit_status.h"
#include "platform/system/process.h"
#include "platform/system/run_as_user.h"
#include "platform/text/byte_text.h"
#include "platform/text/printable_text.h"
#include "units/facts_text.h"
#include "units/read_board.h"
#include "units/trust_facts.h"
#include "units/trust_rules.h"
#include "units/unit_texts.h"

namespace vh::units {
namespace {

constexpr const char* kSystemdRunDir = "/run/systemd/system";
// A reading of a board takes well under a second; a minute means a file
// system that does not answer.
constexpr std::chrono::seconds kReadingTimeout{60};

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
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

std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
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

// Refuses to plan a step whose program is not installed beside this one.
void RequireBeside(const std::string& bin_dir, const std::string& program, const char* what) {
  if (!Exists(bin_dir + "/" + program)) {
    throw UnitsError("no " + program + " beside this vespholo in " + bin_dir + ", to write " +
                     what + " with");
  }
}

system::UserCredentials CredentialsOf(const Account& account) {
  return {.uid = account.uid, .gid = account.gid, .groups = account.groups};
}

// The account of a user whose reading of the board counts, who must be a
// user of this system: the owner of `what` at `path`, or one who may
// change it.
Account UserOf(unsigned uid, const std::string& what, const std::string& path) {
  std::optional<Account> account = AccountOf(uid);
  if (!account) {
    throw UnitsError(NoUserRefusal(what, path, uid));
  }
  return std::move(*account);
}

// What a child that read the board as `account` gave back, or the
// refusal it ended on.
std::string AnswerOf(const system::ChildReply& reply, const Account& account) {
  const std::string reading = "reading the board as " + account.name;
  switch (reply.end) {
    case system::ChildReply::End::kDone:
      return reply.text;
    case system::ChildReply::End::kRefused:
      throw UnitsError(reply.text);
    case system::ChildReply::End::kTooLong:
      throw UnitsError(reading + " gave back more than " + std::to_string(kMaxFactsText) +
                       " bytes");
    case system::ChildReply::End::kTimedOut:
      throw UnitsError(reading + " took more than " + std::to_string(kReadingTimeout.count()) +
                       " s: a file of it is on a file system that does not answer, or is a FIFO");
    case system::ChildReply::End::kFailed:
      break;
  }
  throw UnitsError(reading + " " + reply.text);
}

// Does `work` as the account, in a child, and gives back its answer.
std::string AsUser(const Account& account, const std::function<std::string()>& work) {
  return AnswerOf(system::RunAsUser(CredentialsOf(account), work,
                                    {.max_reply = kMaxFactsText, .timeout = kReadingTimeout}),
                  account);
}

// The page once root has made its directory for the runs' user, who may
// write there; only root may change the directories above it.
PageFacts MadePage(const std::string& path) {
  const std::optional<Walk> page = WalkToFile(path, "the page");
  const std::optional<Walk> dir =
      page ? WalkToDirectory(page->dir, "the page's directory") : std::nullopt;
  if (!dir) {
    throw UnitsError("the page's directory for " + path + " is gone");
  }
  return {.path = page->resolved, .dir = dir->found, .existing = page->found, .dir_writable = true};
}

// Removes one of the board's drop-ins, and its directory when that is left
// empty.
void RemoveDropIn(const std::string& path) {
  if (::unlink(path.c_str()) != 0) {
    throw UnitsError("cannot remove " + path + ": " + std::strerror(errno));
  }
  ::rmdir(files::DirectoryPart(path).c_str());
}

// What one run of the units command has done so far, for its report.
class UnitsRun {
 public:
  explicit UnitsRun(const UnitsHost& host) : host_(host) {}

  system::RunOutcome Install(const UnitsCommand& command);
  system::RunOutcome Remove(const UnitsCommand& command);
  /// Ends on the message, with what was done so far reported.
  system::RunOutcome Fail(const std::string& message) const {
    return Fail({.kind = FailureKind::kRunError, .cause = message});
  }
  /// Ends on the failure, with what was done so far reported.
  system::RunOutcome Fail(const Failure& failure) const {
    system::RunOutcome outcome = system::FailedOutcome(failure, TerminalCharset::kUtf8);
    outcome.report = report_;
    return outcome;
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
  void WriteDropIns(const std::vector<DropIn>& drop_ins);
  void MakePageDirAsRoot(const UnitPlan& plan);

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

// The board as its own user finds it. Root opens no file of it and
// follows only the way to the configuration, for who owns what: that tells
// whose reading of the configuration counts (its one changer besides root,
// or root); that reading tells whom the runs run as (the owner of the
// bulletin's directory), who may be the only one besides root to change
// the configuration; and the board is read as that user, who answers with
// its facts.
BoardFacts UnitsRun::Gather(const UnitsCommand& command) {
  BoardReading reading{.board = PlaceOfBoard(command.config_path),
                       .page_path = std::nullopt,
                       .stats = command.stats,
                       .bin_dir = host_.bin_dir,
                       .unit_dir = host_.unit_dir};
  if (command.html) {
    reading.page_path = FromWorkingDir(*command.html);
  }
  if (command.stats) {
    RequireBeside(host_.bin_dir, "vespholo-stats", "the statistics");
  }
  if (command.html) {
    RequireBeside(host_.bin_dir, "vespholo-view", "the page");
  }
  const Walk config = ConfigWalk(reading.board);
  const std::vector<PathStep>& config_steps = config.steps;
  const SoleChanger changer = SoleChangerOf(config_steps, AccountsOf(config_steps));
  if (!changer.refusal.empty()) {
    throw UnitsError(changer.refusal);
  }
  const Account reader = UserOf(changer.uid, "the configuration", config.resolved);
  const FoundFile bulletin_dir =
      ReadRunUserText(AsUser(reader, [&] { return ReadRunUser(reading.board); }));
  const Account runs_as = UserOf(bulletin_dir.uid, "the bulletin's directory", bulletin_dir.path);
  const std::string refusal = TrustRefusal(config_steps, runs_as.uid, TrustRule::kConfiguration,
                                           AccountsOf(config_steps, {runs_as.uid}));
  if (!refusal.empty()) {
    throw UnitsError(refusal);
  }
  BoardFacts facts;
  ReadFactsText(AsUser(runs_as, [&] { return ReadBoardAsItsUser(reading); }), facts);
  if (facts.config.path != config.resolved || !files::SameFile(facts.config.id, config.found->id) ||
      facts.board_dir.path != reading.board.dir) {
    throw UnitsError("the configuration " + config.resolved +
                     " changed while the board was read: run the command again");
  }
  CompleteFacts(facts, reading, runs_as);
  return facts;
}

// The units of a directory belong to one configuration: another one's
// drop-ins are not taken over.
void UnitsRun::RefuseOtherConfig(const BoardUnits& units, const std::string& config_path) {
  for (const std::string& path : DropInPaths(units, host_.unit_dir)) {
    if (!Exists(path)) {
      continue;
    }
    const std::string installed = InstalledConfig(ReadWhole(path).value_or(""));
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

// Writes the drop-ins all or none (files::CommitTogether): each to a
// temporary file in its directory first, then all into place; a failure
// on the way puts back what was there and takes away the directories made
// for them, so /etc/systemd/system is left as it was.
void UnitsRun::WriteDropIns(const std::vector<DropIn>& drop_ins) {
  const files::ReplaceOptions options{.unnamed_temporary = true, .disk = host_.disk};
  std::vector<std::unique_ptr<files::ReplacingWriter>> writers;
  std::vector<files::ReplacingWriter*> changed;
  std::vector<std::string> made_dirs;
  std::vector<std::string> lines;
  try {
    for (const DropIn& drop_in : drop_ins) {
      const std::string dir = files::DirectoryPart(drop_in.path);
      if (::mkdir(dir.c_str(), 0755) == 0) {
        made_dirs.push_back(dir);
      } else if (errno != EEXIST) {
        throw UnitsError("cannot make " + dir + ": " + std::strerror(errno));
      }
      if (ReadWhole(drop_in.path) == drop_in.text) {
        lines.push_back("unchanged " + drop_in.path + ": " + drop_in.summary);
        continue;
      }
      writers.push_back(std::make_unique<files::ReplacingWriter>(drop_in.path, "drop-in", options));
      writers.back()->Write(drop_in.text);
      changed.push_back(writers.back().get());
      lines.push_back("wrote " + drop_in.path + ": " + drop_in.summary);
    }
    files::CommitTogether(changed);
  } catch (...) {
    writers.clear();
    for (auto dir = made_dirs.rbegin(); dir != made_dirs.rend(); ++dir) {
      ::rmdir(dir->c_str());
    }
    throw;
  }
  for (const std::string& line : lines) {
    Say(line);
  }
}

// The page's directory where the runs' user may not make it (under /var,
// say): root makes it, but only where no one else may change the
// directories above it, and gives it to the user.
void UnitsRun::MakePageDirAsRoot(const UnitPlan& plan) {
  const std::string above = NearestDirectory(plan.make_page_dir);
  const std::optional<Walk> walk = WalkToDirectory(above, "the page's directory");
  if (!walk) {
    throw UnitsError("cannot make the page's directory " + plan.make_page_dir + ": " +
                     std::strerror(ENOENT));
  }
  const std::string refusal = TrustRefusal(walk->steps, plan.uid, TrustRule::kRootMakes,
                                           AccountsOf(walk->steps, {plan.uid}));
  if (!refusal.empty()) {
    throw UnitsError(refusal);
  }
  MakePageDir(plan.make_page_dir, plan.uid, plan.gid);
  Say("made " + plan.make_page_dir + " for the page, owned by " + plan.account);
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
        Exists(path)) {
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
    return Fail("the units are installed, but the first run failed: \"sudo journalctl -u " +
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
      return Fail("the units are installed, but writing " + what +
                  " failed: \"sudo journalctl -u " + plan.units.publish_service + "\" says why");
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
  // Another configuration's units are refused before the board is read.
  const BoardPlace board = PlaceOfBoard(command.config_path);
  RefuseOtherConfig(UnitsOfInstance(EscapeUnitPath(board.dir)), board.config_path);
  BoardFacts facts = Gather(command);
  UnitPlan plan = PlanUnits(facts);
  if (!facts.made_page_dir.empty()) {
    Say("made " + facts.made_page_dir + " for the page, owned by " + plan.account);
  } else if (!plan.make_page_dir.empty()) {
    MakePageDirAsRoot(plan);
    // The units name the directory as it now is.
    facts.page = MadePage(facts.page->path);
    plan = PlanUnits(facts);
  }
  WriteDropIns(plan.drop_ins);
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
  if (Exists(kept)) {
    Say(RemoveKeptState(kept) ? "removed " + kept : "note: cannot remove all of " + kept);
    anything = true;
  }
  for (const std::string& path : DropInPaths(units, host_.unit_dir)) {
    if (!Exists(path)) {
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
  return system::IsOption(first_argument, "--install-units") ||
         system::IsOption(first_argument, "--remove-units");
}

std::optional<UnitsCommand> ParseUnitsCommand(const std::vector<std::string>& arguments,
                                              std::string& error) {
  UnitsCommand command;
  const std::string name = arguments.empty() ? "" : arguments[0];
  command.action = system::IsOption(name, "--remove-units") ? UnitsCommand::Action::kRemove
                                                            : UnitsCommand::Action::kInstall;
  const bool install = command.action == UnitsCommand::Action::kInstall;
  try {
    system::ArgumentReader reader(arguments, 1);
    std::optional<std::string> config;
    while (const std::optional<system::Argument> argument = reader.Next()) {
      if (!argument->option) {
        system::TakeOperand(config, argument->text, "configuration file");
      } else if (!argument->Is("--stats") && !argument->Is("--html")) {
        throw system::UsageError(system::UnknownOption(argument->name));
      } else if (!install) {
        throw system::UsageError(name + " does not take " + argument->name);
      } else if (argument->Is("--stats")) {
        system::ArgumentReader::NoValue(*argument);
        command.stats = true;
      } else {
        command.html = reader.Value(*argument, "a file name");
      }
    }
    command.config_path = system::NeededOperand(config, "configuration file");
  } catch (const system::UsageError& usage) {
    error = usage.what();
    return std::nullopt;
  }
  return command;
}

int SystemSystemctl::Run(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {"systemctl"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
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
  host.bin_dir = system::ProgramDirectory().value_or("/usr/bin");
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
  UnitsRun run(host);
  try {
    return command.action == UnitsCommand::Action::kInstall ? run.Install(command)
                                                            : run.Remove(command);
  } catch (...) {
    // UnitsError, and RunError from the runs' own checks, here or in a
    // child that read the board.
    return run.Fail(CaughtFailure());
  }
}

}  // namespace vh::units
