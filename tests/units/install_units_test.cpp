#include "units/install_units.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "support/temp_dir.h"
#include "units/unit_texts.h"

namespace vh::units {
namespace {

using system::RunOutcome;
using testing::Exists;
using testing::ListDir;
using testing::ReadFile;
using testing::TempDir;

// Takes systemctl's commands down and answers them as systemd would for
// units that exist: is-enabled for those enabled so far.
class RecordingSystemctl : public Systemctl {
 public:
  // Answers with exit statuses, 0 for yes or done. Whatever the verb, the call is first noted as
  // one line with its words joined by spaces.
  int Run(const std::vector<std::string>& arguments) override {
    std::string call;
    for (const std::string& argument : arguments) {
      call += (call.empty() ? "" : " ") + argument;
    }
    calls.push_back(call);
    const std::string& verb = arguments.at(0);
    if (verb == "is-enabled") {
      // The unit is taken to be the last word, so a question about several units would be answered
      // for the last one only.
      return enabled.contains(arguments.back()) ? 0 : 1;
    }
    if (verb == "is-failed") {
      // Not 0 means that the unit has not failed.
      return 1;
    }
    // Word 0 is the verb, and words such as --quiet are options; the rest are units.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
      if (arguments[i].rfind("--", 0) == 0) {
        continue;
      }
      if (verb == "enable") {
        enabled.insert(arguments[i]);
      } else if (verb == "disable") {
        enabled.erase(arguments[i]);
      } else if (verb == "start" && on_start) {
        // Ends at the first unit started, whose status becomes that of the whole call; further
        // units on the same line would not reach on_start.
        return on_start(arguments[i]);
      }
    }
    // Other verbs, such as daemon-reload and restart, are only noted and succeed.
    return 0;
  }

  std::vector<std::string> calls;
  // Kept over the commands of one test, so that a later command sees what an earlier one enabled.
  std::set<std::string> enabled;
  // Left empty, each start succeeds and does nothing.
  std::function<int(const std::string& unit)> on_start;
};

// The file system, but for one rename that fails as a dying disk would.
class FailingRename : public files::ReplaceDisk {
 public:
  // `failing` counts from 1: with 2 the first rename is done, the second fails and later ones are
  // done again.
  explicit FailingRename(int failing) : failing_(failing) {}
  files::OpenedFile OpenUnnamed(int dir) override { return real_.OpenUnnamed(dir); }
  files::OpenedFile CreateNamed(int dir, const std::string& name) override {
    return real_.CreateNamed(dir, name);
  }
  int Write(int fd, std::string_view bytes) override { return real_.Write(fd, bytes); }
  int Sync(int fd) override { return real_.Sync(fd); }
  int Link(int fd, int dir, const std::string& name) override { return real_.Link(fd, dir, name); }
  int Rename(int dir, const std::string& from, const std::string& to) override {
    // Counts before comparing, and on the chosen call returns EIO without passing the rename on,
    // so the real names stay as they are.
    return ++renames_ == failing_ ? EIO : real_.Rename(dir, from, to);
  }
  int SyncDirectory(int dir) override { return real_.SyncDirectory(dir); }
  int LinkName(int dir, const std::string& name, const std::string& second) override {
    return real_.LinkName(dir, name, second);
  }
  int Remove(int dir, const std::string& name) override { return real_.Remove(dir, name); }

 private:
  files::ReplaceDisk& real_ = files::RealReplaceDisk();
  int failing_;
  int renames_ = 0;
};

// Every directory and file under `dir` with its bytes, for telling that
// nothing changed.
std::string Tree(const std::string& dir) {
  // A directory adds its path with a slash, a file its path and then its bytes, so a file added,
  // removed or edited changes the text. Owners and modes are not part of it.
  std::string tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    tree += entry.path().string() + (entry.is_directory() ? "/\n" : "\n" + ReadFile(entry.path()));
  }
  return tree;
}

class InstallUnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Links in the temporary directory's own path are resolved first, so that root_ is spelled as
    // in the reports the tests compare, and instance_ is derived from the same spelling.
    root_ = std::filesystem::canonical(temp_.path()).string();
    board_ = root_ + "/bbs";
    // Parents come before children, since mkdir makes a single level. The mode gives neither group
    // nor others the right to write, which the command looks at.
    for (const char* dir : {"bbs", "bbs/wc", "bbs/disp", "bin", "units"}) {
      ASSERT_EQ(::mkdir((root_ + "/" + dir).c_str(), 0755), 0) << dir;
    }
    WriteConfig("vespholo.cfg");
    temp_.Write("bbs/wc/activity.001", "");
    temp_.Write("bbs/noshow.lst", "");
    temp_.Write("bin/vespholo-view", "");
    instance_ = EscapeUnitPath(board_);
    const passwd* user = ::getpwuid(::geteuid());
    const group* primary = user ? ::getgrgid(user->pw_gid) : nullptr;
    // The expected reports name the account, so the tests need a user and a group that the
    // system's databases know.
    ASSERT_TRUE(user && primary);
    account_ = std::string(user->pw_name) + ":" + primary->gr_name;
    if (::geteuid() == 0) {
      // Stays empty for any other user, so that the expected reports can hold it in either case.
      // It ends with its own newline for the same reason.
      root_note_ = "note: the runs run as root, who owns the bulletin's directory @/bbs/disp\n";
    }
    // Claims root and a running systemd whoever runs the tests; that works because units, state
    // and programs are all looked for under root_. The state directory is not made here.
    host_ = {.root = true,
             .systemd_running = true,
             .unit_dir = root_ + "/units",
             .state_dir = root_ + "/state",
             .bin_dir = root_ + "/bin",
             .systemctl = &systemctl_};
    // The run writes the bulletin, the page step the page.
    systemctl_.on_start = [this](const std::string& unit) {
      // The @ matters: vespholo-publish@ does not begin with this prefix, so starting the publish
      // service succeeds without writing a file.
      if (unit.rfind("vespholo@", 0) == 0) {
        temp_.Write("bbs/disp/hello1.bbs", "bulletin");
      }
      return 0;
    };
  }

  // Configurations written by this differ only in their name: the bulletin and the log pattern are
  // the same, with paths relative to the board's directory. The ? in the pattern lets activity.002
  // join activity.001 later.
  void WriteConfig(const std::string& name) const {
    temp_.Write("bbs/" + name,
                "----RESERVED---\r\ndisp/hello1.bbs\r\nwc/activity.00?\r\nGullmere\r\n");
  }

  // Carries out one command as the program would after reading its words. The arguments must
  // parse; words that do not are the matter of UnitsCommandLineTest.
  RunOutcome Run(const std::vector<std::string>& arguments) {
    std::string error;
    const std::optional<UnitsCommand> command = ParseUnitsCommand(arguments, error);
    EXPECT_TRUE(command) << error;
    // Emptied before the command, so that Calls() shows this command's calls and no earlier ones.
    systemctl_.calls.clear();
    RunOutcome outcome = RunUnitsCommand(*command, host_);
    // This test's board as I, its directory as @.
    for (std::string* text : {&outcome.report, &outcome.message}) {
      for (const auto& [from, to] : {std::pair{instance_, std::string("I")}, {root_, "@"}}) {
        for (std::size_t at = text->find(from); at != std::string::npos; at = text->find(from)) {
          text->replace(at, from.size(), to);
        }
      }
    }
    return outcome;
  }

  // A drop-in's path with the board's instance for I.
  std::string Real(std::string path) const {
    // The path must hold "@I.", or replace throws std::out_of_range. The three characters become
    // @, the real instance and the dot.
    path.replace(path.find("@I."), 3, "@" + instance_ + ".");
    return path;
  }

  // The recorded calls in order, one to a line, with the instance shortened as in Run, so that a
  // test can compare them as one text.
  std::string Calls() const {
    std::string calls;
    for (std::string call : systemctl_.calls) {
      for (std::size_t at = call.find(instance_); at != std::string::npos;
           at = call.find(instance_)) {
        call.replace(at, instance_.size(), "I");
      }
      calls += call + "\n";
    }
    return calls;
  }

  TempDir temp_;
  std::string root_;
  std::string board_;
  std::string instance_;  // the board's
  std::string account_;   // who runs the test: user:group
  std::string root_note_;
  // Declared before host_, which keeps a pointer to it, and so destroyed after it.
  RecordingSystemctl systemctl_;
  UnitsHost host_;
};

// A pure reading of the words: no board, no user database.
TEST(UnitsCommandLineTest, ReadsTheCommandLine) {
  // A null error marks words that are good. The good cases show that the options' case does not
  // matter while a file name's is kept, that a value may follow as the next word or after =, that
  // - alone is a file name and that after -- even -x.cfg is one.
  const struct {
    std::vector<std::string> arguments;
    const char* config;  // the configuration read, when the words are good
    const char* html;    // the page asked for, if any
    bool stats;
    const char* error;  // what is wrong, when they are not
  } kCases[] = {
      {{"--install-units", "b/vespholo.cfg"}, "b/vespholo.cfg", nullptr, false, nullptr},
      {{"--INSTALL-UNITS", "b.cfg", "--html", "/var/www/c.html"},
       "b.cfg",
       "/var/www/c.html",
       false,
       nullptr},
      {{"--install-units", "--html", "c.html", "b.cfg"}, "b.cfg", "c.html", false, nullptr},
      {{"--remove-units", "b.cfg"}, "b.cfg", nullptr, false, nullptr},
      {{"--install-units", "B.cfg", "--HTML=c.html"}, "B.cfg", "c.html", false, nullptr},
      {{"--install-units", "--stats", "a.cfg"}, "a.cfg", nullptr, true, nullptr},
      {{"--install-units", "-"}, "-", nullptr, false, nullptr},
      {{"--install-units", "--", "-x.cfg"}, "-x.cfg", nullptr, false, nullptr},
      {{"--install-units"}, nullptr, nullptr, false, "no configuration file given"},
      {{"--install-units", ""}, nullptr, nullptr, false, "the configuration file's name is empty"},
      {{"--install-units", "--"}, nullptr, nullptr, false, "no configuration file given"},
      {{"--install-units", "a.cfg", "b.cfg"},
       nullptr,
       nullptr,
       false,
       "one configuration file, not \"a.cfg\" and \"b.cfg\""},
      {{"--install-units", "a.cfg", "--html"}, nullptr, nullptr, false, "--html needs a file name"},
      {{"--install-units", "a.cfg", "--html", ""},
       nullptr,
       nullptr,
       false,
       "--html needs a file name"},
      {{"--install-units", "a.cfg", "--stats=yes"},
       nullptr,
       nullptr,
       false,
       "--stats takes no value"},
      {{"--remove-units", "a.cfg", "--html", "c.html"},
       nullptr,
       nullptr,
       false,
       "--remove-units does not take --html"},
      {{"--remove-units", "a.cfg", "--stats"},
       nullptr,
       nullptr,
       false,
       "--remove-units does not take --stats"},
      {{"--install-units", "-x", "a.cfg"}, nullptr, nullptr, false, "unknown option '-x'"},
  };
  for (const auto& c : kCases) {
    const std::string words = ::testing::PrintToString(c.arguments);
    std::string error;
    const std::optional<UnitsCommand> command = ParseUnitsCommand(c.arguments, error);
    // A refused line gives no command, so the config, html and stats of such a case are not looked
    // at.
    if (c.error != nullptr) {
      EXPECT_FALSE(command) << words;
      EXPECT_EQ(error, c.error) << words;
      continue;
    }
    // Stops here when there is no command, since the next lines read from it.
    ASSERT_TRUE(command) << words << ": " << error;
    EXPECT_EQ(command->config_path, c.config) << words;
    // Both sides turn a missing page into "(none)", so that an absent value and a null pointer
    // compare equal.
    EXPECT_EQ(command->html.value_or("(none)"), c.html ? c.html : "(none)") << words;
    EXPECT_EQ(command->stats, c.stats) << words;
  }
  EXPECT_TRUE(IsUnitsCommand("--Remove-Units"));
  EXPECT_FALSE(IsUnitsCommand("--check"));
  EXPECT_FALSE(IsUnitsCommand(""));
}

// The board itself is good and each case takes away one thing, so the refusal can only come from
// the host.
TEST_F(InstallUnitsTest, WithoutRootOrSystemdNothingIsWritten) {
  const struct {
    bool root;
    bool systemd;
    const char* message;
  } kCases[] = {
      {false, true,
       "--install-units changes the system's units and needs root: run it with sudo; nothing "
       "was written"},
      {true, false,
       "systemd is not running on this machine (no /run/systemd/system), so there are no units "
       "to install; nothing was written (a crontab line runs the bulletin instead: man "
       "vespholo)"},
  };
  for (const auto& c : kCases) {
    // Both flags are set anew in each round, so that the first case's missing root does not carry
    // over into the second.
    host_.root = c.root;
    host_.systemd_running = c.systemd;
    const RunOutcome outcome = Run({"--install-units", board_ + "/vespholo.cfg"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(outcome.report, "");
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(ListDir(root_ + "/units"), std::vector<std::string>{});
  }
}

// One board's life in order: installed with a page, installed again without it and with a second
// log, refused to another configuration, removed, and removed once more. Each step builds on the
// units and files the one before left, so the steps cannot be reordered.
TEST_F(InstallUnitsTest, InstallsUpdatesAndRemovesTheUnitsOfABoard) {
  const std::string cwd = std::filesystem::current_path().string();
  const std::string units = root_ + "/units/";
  // Written with I, as the reports have it; Real makes it a path to open.
  const std::string service_drop_in = units + "vespholo@I.service.d/board.conf";
  RunOutcome outcome =
      Run({"--install-units", board_ + "/vespholo.cfg", "--html", root_ + "/www/bbs/callers.html"});
  ASSERT_EQ(outcome.status, 0) << outcome.message;
  // The board's paths are relative to its directory, yet the process must end up where it started.
  EXPECT_EQ(std::filesystem::current_path().string(), cwd);
  // Compared whole, so the order of the steps counts as well: the page's directory first, then the
  // drop-ins, then the enabling, and last the first runs.
  EXPECT_EQ(outcome.report,
            "made @/www/bbs for the page, owned by " + account_ +
                "\n"
                "wrote @/units/vespholo@I.service.d/board.conf: runs vespholo vespholo.cfg in "
                "@/bbs as " +
                account_ +
                ", writing only in @/bbs/disp\n"
                "wrote @/units/vespholo@I.path.d/board.conf: starts a run when "
                "@/bbs/wc/activity.001 or the directory @/bbs/wc changes\n"
                "wrote @/units/vespholo-publish@I.service.d/board.conf: writes the web page "
                "@/www/bbs/callers.html as " +
                account_ +
                "\n"
                "wrote @/units/vespholo-publish@I.path.d/board.conf: starts "
                "vespholo-publish@I.service when a run has written @/bbs/disp/hello1.bbs\n"
                "enabled and started vespholo@I.path\n"
                "enabled and started vespholo@I.timer\n"
                "enabled and started vespholo-publish@I.path\n" +
                root_note_ +
                "ran vespholo@I.service: wrote the bulletin @/bbs/disp/hello1.bbs\n"
                "ran vespholo-publish@I.service: wrote the page @/www/bbs/callers.html\n");
  // The order matters: systemd must reload before it knows the new drop-ins, and a restart makes a
  // path unit that already runs take up its new settings, which a start would not. The bulletin's
  // service runs before the publish service, which works from the bulletin.
  EXPECT_EQ(Calls(),
            "daemon-reload\n"
            "enable --quiet vespholo@I.path vespholo@I.timer vespholo-publish@I.path\n"
            "restart vespholo@I.path vespholo@I.timer vespholo-publish@I.path\n"
            "start vespholo@I.service\n"
            "start vespholo-publish@I.service\n");
  EXPECT_TRUE(Exists(root_ + "/www/bbs"));
  const std::string service_text = ReadFile(Real(service_drop_in));
  // The drop-in keeps the configuration's full path, although ExecStart names it relative to the
  // board's directory.
  EXPECT_EQ(InstalledConfig(service_text), board_ + "/vespholo.cfg");
  EXPECT_NE(service_text.find("\nExecStart=" + root_ + "/bin/vespholo vespholo.cfg\n"),
            std::string::npos);

  // Again, without the page: its units go; a second node log is watched.
  temp_.Write("bbs/wc/activity.002", "");
  outcome = Run({"--install-units", board_ + "/vespholo.cfg"});
  ASSERT_EQ(outcome.status, 0) << outcome.message;
  // Only what differs is written: the service's drop-in stays, while the path's gains
  // activity.002. Of the publish units only the path is disabled, as the service was never enabled
  // but started by it.
  EXPECT_EQ(outcome.report,
            "unchanged @/units/vespholo@I.service.d/board.conf: runs vespholo vespholo.cfg in "
            "@/bbs as " +
                account_ +
                ", writing only in @/bbs/disp\n"
                "wrote @/units/vespholo@I.path.d/board.conf: starts a run when "
                "@/bbs/wc/activity.001, @/bbs/wc/activity.002 or the directory @/bbs/wc "
                "changes\n"
                "removed @/units/vespholo-publish@I.service.d/board.conf: no longer asked for\n"
                "removed @/units/vespholo-publish@I.path.d/board.conf: no longer asked for\n"
                "disabled and stopped vespholo-publish@I.path\n"
                "enabled and started vespholo@I.path\n"
                "enabled and started vespholo@I.timer\n" +
                root_note_ + "ran vespholo@I.service: wrote the bulletin @/bbs/disp/hello1.bbs\n");

  // Another configuration in the same directory is refused its units.
  WriteConfig("other.cfg");
  // The instance comes from the board's directory, not from the configuration's name, so both
  // configurations would share one set of units. Removing is refused too, or other.cfg could take
  // away the units of vespholo.cfg.
  for (const char* verb : {"--install-units", "--remove-units"}) {
    outcome = Run({verb, board_ + "/other.cfg"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.message,
              "the units of vespholo@I were installed for @/bbs/vespholo.cfg: remove them first "
              "(vespholo --remove-units @/bbs/vespholo.cfg)");
  }

  // What the services kept goes too, a link in it removed, not followed.
  std::filesystem::create_directories(root_ + "/state/vespholo/" + instance_ + "/sub");
  // Next to this file, the state gets a link back to the board one level down. A removal that
  // followed it would delete the board's files, which the checks after the removal look for.
  temp_.Write("state/vespholo/" + instance_ + "/activity.001.state", "kept");
  ::symlink(board_.c_str(), (root_ + "/state/vespholo/" + instance_ + "/sub/board").c_str());
  outcome = Run({"--remove-units", board_ + "/vespholo.cfg"});
  ASSERT_EQ(outcome.status, 0) << outcome.message;
  EXPECT_FALSE(Exists(root_ + "/state/vespholo/" + instance_));
  EXPECT_TRUE(Exists(board_ + "/vespholo.cfg"));
  // The units are stopped before their state and drop-ins go.
  EXPECT_EQ(outcome.report,
            "disabled and stopped vespholo@I.path\n"
            "disabled and stopped vespholo@I.timer\n"
            "removed @/state/vespholo/I\n"
            "removed @/units/vespholo@I.service.d/board.conf\n"
            "removed @/units/vespholo@I.path.d/board.conf\n"
            "the board's files are left as they are\n");
  // The list is empty, so the drop-ins' directories are gone along with the files in them.
  EXPECT_EQ(ListDir(root_ + "/units"), std::vector<std::string>{});
  // disp, the logs' directory and both configurations remain, and so does the bulletin that the
  // first run wrote.
  EXPECT_EQ(ListDir(board_),
            (std::vector<std::string>{"disp", "noshow.lst", "other.cfg", "vespholo.cfg", "wc"}));
  EXPECT_TRUE(Exists(board_ + "/disp/hello1.bbs"));
  // Nothing is left to remove, and the report says so instead of listing steps.
  outcome = Run({"--remove-units", board_ + "/vespholo.cfg"});
  EXPECT_EQ(outcome.report, "no units are installed for @/bbs/vespholo.cfg\n");
}

// With --stats the publish units run vespholo-stats after each bulletin,
// and at once after the first run; without a vespholo-stats beside this
// vespholo nothing is written.
TEST_F(InstallUnitsTest, StatisticsFollowEachBulletin) {
  // The fixture puts only vespholo-view into bin, so the first try has no program to write the
  // statistics with.
  RunOutcome outcome = Run({"--install-units", board_ + "/vespholo.cfg", "--stats"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.message,
            "no vespholo-stats beside this vespholo in @/bin, to write the statistics with");
  EXPECT_EQ(ListDir(root_ + "/units"), std::vector<std::string>{});
  // An empty file is enough, since no service is really run here.
  temp_.Write("bin/vespholo-stats", "");
  outcome = Run({"--install-units", board_ + "/vespholo.cfg", "--stats"});
  ASSERT_EQ(outcome.status, 0) << outcome.message;
  // The line that names the four files is cut in the middle when the
  // test's directory has a long path: what it says is in the drop-in.
  EXPECT_NE(outcome.report.find("wrote @/units/vespholo-publish@I.service.d/board.conf: writes "
                                "the week's statistics @/bbs/disp/daily.bbs, "),
            std::string::npos)
      << outcome.report;
  const std::string disp = board_ + "/disp/";
  // The four files go beside the bulletin, under full paths, while the configuration is again
  // named relative to the board.
  EXPECT_NE(ReadFile(Real(root_ + "/units/vespholo-publish@I.service.d/board.conf"))
                .find("ExecStart=" + root_ + "/bin/vespholo-stats --days 7 --daily " + disp +
                      "daily.bbs --hours " + disp + "hours.bbs --top " + disp +
                      "topcalls.bbs --json " + disp + "calls.json vespholo.cfg\n"),
            std::string::npos);
  EXPECT_TRUE(outcome.report.ends_with(
      "ran vespholo-publish@I.service: wrote the statistics in @/bbs/disp\n"))
      << outcome.report;
  // Only the end is compared: the statistics are made after the bulletin's run, not before it.
  EXPECT_TRUE(Calls().ends_with("start vespholo@I.service\nstart vespholo-publish@I.service\n"));
}

TEST_F(InstallUnitsTest, TheSysopsOwnDropInsAreNamedAndLeftAlone) {
  // A directory named for the template, with nothing after the @, applies to every instance, so it
  // is not this board's to change.
  ASSERT_EQ(::mkdir((root_ + "/units/vespholo@.service.d").c_str(), 0755), 0);
  const std::string own = temp_.Write("units/vespholo@.service.d/override.conf", "[Service]\n");
  RunOutcome outcome = Run({"--install-units", board_ + "/vespholo.cfg"});
  ASSERT_EQ(outcome.status, 0) << outcome.message;
  // systemd reads drop-ins in the order of their names, and override.conf sorts after board.conf,
  // so its settings replace those just written.
  EXPECT_NE(outcome.report.find("note: @/units/vespholo@.service.d/override.conf is read too, "
                                "after board.conf: its settings win\n"),
            std::string::npos)
      << outcome.report;
  outcome = Run({"--remove-units", board_ + "/vespholo.cfg"});
  ASSERT_EQ(outcome.status, 0) << outcome.message;
  // Removing takes only the board's own drop-ins; this one keeps its bytes.
  EXPECT_EQ(ReadFile(own), "[Service]\n");
}

TEST_F(InstallUnitsTest, AFailedFirstRunLeavesTheUnitsAndSaysWhereToLook) {
  // Replaces the fixture's hook, so the run fails and no bulletin is written.
  systemctl_.on_start = [](const std::string&) { return 1; };
  const RunOutcome outcome = Run({"--install-units", board_ + "/vespholo.cfg"});
  // The command fails as a whole, yet nothing is taken back: the report still tells of the path
  // unit that was enabled and started before the run.
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.message,
            "the units are installed, but the first run failed: \"sudo journalctl -u "
            "vespholo@I.service\" says why");
  EXPECT_NE(outcome.report.find("enabled and started vespholo@I.path\n"), std::string::npos);
}

// After a good install, a run that is refused, or whose drop-ins cannot
// all be put in place, leaves the units as they were, byte for byte.
TEST_F(InstallUnitsTest, ARefusalLeavesTheInstalledUnitsAsTheyWere) {
  const std::vector<std::string> install = {"--install-units", board_ + "/vespholo.cfg", "--html",
                                            root_ + "/www/callers.html"};
  ASSERT_EQ(Run(install).status, 0);
  // Taken after the good install, as the state that both refusals below have to leave in place.
  const std::string before = Tree(root_ + "/units");
  // A second node log and the statistics change two drop-ins.
  temp_.Write("bbs/wc/activity.002", "");
  temp_.Write("bin/vespholo-stats", "");
  std::vector<std::string> with_stats = install;
  with_stats.emplace_back("--stats");
  // The second log changes the path's drop-in and the statistics change the publish service's, so
  // the second rename falls on the latter. The first one goes through to the real disk, and
  // whatever it put in place has to be taken back for the trees to match.
  FailingRename second_rename(2);
  host_.disk = &second_rename;
  RunOutcome outcome = Run(with_stats);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.message,
            "cannot write drop-in \"@/units/vespholo-publish@I.service.d/board.conf\": "
            "Input/output error (nothing is replaced)");
  EXPECT_EQ(Tree(root_ + "/units"), before);
  // Every drop-in must be in place before systemctl is asked for anything, so a failed write
  // leaves systemd undisturbed.
  EXPECT_EQ(Calls(), "");
  // Back to the state SetUp left, so that the next refusal is due to the configuration's mode
  // alone.
  host_.disk = nullptr;
  // The configuration open to every user: refused before anything is done.
  ASSERT_EQ(::chmod((board_ + "/vespholo.cfg").c_str(), 0646), 0);
  outcome = Run(with_stats);
  EXPECT_EQ(outcome.status, 1);
  // The owner's name stands between the two parts and depends on who runs the tests, so the start
  // and the end are compared apart.
  EXPECT_TRUE(outcome.message.starts_with("@/bbs/vespholo.cfg belongs to ")) << outcome.message;
  EXPECT_TRUE(outcome.message.ends_with(
      " with mode 0646, which lets every user write it; the configuration of a board must be "
      "changeable by no user but the one its runs run as and root"))
      << outcome.message;
  EXPECT_EQ(Tree(root_ + "/units"), before);
  EXPECT_EQ(Calls(), "");
}

// A board that runs as root is root's alone: a directory on its way, or
// one it reads or writes in, that another user may change is refused
// before it is read.
TEST_F(InstallUnitsTest, ABoardThatRunsAsRootMayBeChangedByRootAloneOnItsWay) {
  // Only root can give files away, and only for root does the board run as root.
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to give a directory or link to another user";
  }
  constexpr unsigned kNobody = 65534;
  // The name as the system knows it, or the number in words where user 65534 has no entry.
  const std::string nobody = ::getpwuid(kNobody) ? ::getpwuid(kNobody)->pw_name : "user id 65534";
  const std::string rule =
      "; a board that runs as root must sit under directories that only root may change";
  // The node logs through the nobody's link; the page in nobody's directory.
  ASSERT_EQ(::mkdir((root_ + "/logs").c_str(), 0755), 0);
  // The target is read from the link's own directory: ../logs from bbs is the logs directory just
  // made. That one belongs to root, so the link alone is at fault in the first case.
  ASSERT_EQ(::symlink("../logs", (board_ + "/wl").c_str()), 0);
  // lchown changes the link itself; chown would follow it and give away the logs directory
  // instead.
  ASSERT_EQ(::lchown((board_ + "/wl").c_str(), kNobody, kNobody), 0);
  temp_.Write("bbs/links.cfg", "R\r\ndisp/hello1.bbs\r\nwl/activity.00?\r\nB\r\n");
  ASSERT_EQ(::mkdir((root_ + "/www").c_str(), 0755), 0);
  ASSERT_EQ(::chown((root_ + "/www").c_str(), kNobody, kNobody), 0);
  // The first case has the foreign owner on the way to the logs, the second on the page's
  // directory; each message names the very place.
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } kCases[] = {
      {{"--install-units", board_ + "/links.cfg"},
       "the symbolic link @/bbs/wl belongs to " + nobody + rule},
      {{"--install-units", board_ + "/vespholo.cfg", "--html", root_ + "/www/callers.html"},
       "@/www belongs to " + nobody + " (mode 0755)" + rule},
  };
  for (const auto& c : kCases) {
    const RunOutcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, 1) << c.message;
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(ListDir(root_ + "/units"), std::vector<std::string>{});
  }
}

// Each case is a configuration that would fail when the service runs. It must be refused at
// installing, with its own message, no call to systemctl and no file among the units.
TEST_F(InstallUnitsTest, WhatARunWouldRefuseIsRefusedBeforeAnythingIsWritten) {
  const struct {
    const char* name;
    const char* config;
    const char* message;
  } kCases[] = {
      {"no such configuration", nullptr,
       "cannot open configuration file \"@/bbs/none.cfg\": No such file or directory"},
      {"a bulletin that is a log", "R\r\nwc/activity.001\r\nwc/activity.00?\r\nB\r\n",
       "the bulletin path \"wc/activity.001\" names the activity log; give the bulletin a file "
       "of its own"},
      {"a DOS log path", "R\r\ndisp/hello1.bbs\r\nC:\\WC30\\ACTIVITY.001\r\nB\r\n",
       "the activity log path \"C:\\WC30\\ACTIVITY.001\" looks like a DOS path; give the Linux "
       "path of the file"},
      {"no bulletin directory", "R\r\nnone/hello1.bbs\r\nwc/activity.001\r\nB\r\n",
       "the bulletin's directory @/bbs/none does not exist: make it, owned by the board's user"},
  };
  for (const auto& c : kCases) {
    // A null config means that no file is made, so this path stays without one and opening it
    // fails. The other cases write case.cfg anew, each over the one before.
    std::string path = board_ + "/none.cfg";
    if (c.config) {
      path = temp_.Write("bbs/case.cfg", c.config);
    }
    const RunOutcome outcome = Run({"--install-units", path});
    EXPECT_EQ(outcome.status, 1) << c.name;
    EXPECT_EQ(outcome.message, c.message) << c.name;
    EXPECT_EQ(Calls(), "") << c.name;
    EXPECT_EQ(ListDir(root_ + "/units"), std::vector<std::string>{}) << c.name;
  }
}

}  // namespace
}  // namespace vh::units
