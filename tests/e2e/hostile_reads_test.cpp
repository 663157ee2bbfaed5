// The built program reading what someone else shaped: links planted among
// the node logs and as the configuration, the log or the hide list, FIFOs
// and devices where a file is read, few descriptors, little memory, and
// lines of any length. Each ends at once with the files a run may read, a
// line on stderr naming what was refused, and memory that stays small.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/binary_runner.h"
#include "support/as_nobody.h"
#include "support/sample_log.h"

namespace vh::testing {
namespace {

constexpr uid_t kNobody = 65534;
constexpr uid_t kSomeoneElse = 65533;
// Longer than any run of these boards takes; a run still going then hangs.
constexpr const char* kTimeoutSeconds = "20";

struct Shape {
  std::string ulimit;      // arguments of the shell's ulimit ("-n 16"), empty for none
  bool as_nobody = false;  // run as the user nobody
  std::string program = VespholoBinary();
};

// Runs the program (vespholo unless the shape names another) with `args`
// in `dir`, shaped so, and killed (status 137) if it has not ended within
// kTimeoutSeconds.
BinaryResult RunShaped(const std::vector<std::string>& args,
                       const std::string& dir,
                       const Shape& shape = {}) {
  std::vector<std::string> command = {"-s", "KILL", kTimeoutSeconds};
  if (shape.as_nobody) {
    command.insert(command.end(),
                   {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  }
  command.insert(
      command.end(),
      {"/bin/bash", "-c",
       shape.ulimit.empty() ? "exec \"$@\"" : "ulimit " + shape.ulimit + " && exec \"$@\"",
       "bash"});
  const std::vector<std::string> program = ProgramWords(shape.program);
  command.insert(command.end(), program.begin(), program.end());
  command.insert(command.end(), args.begin(), args.end());
  return RunBinary("/usr/bin/timeout", command, dir);
}

// Why the program cannot be run under a small limit on its address space
// here (ulimit -v), or nullptr.
const char* WhyNoAddressSpaceLimit() {
  if (kSanitized) {
    return "AddressSanitizer reserves more address space than the limit allows";
  }
  if (Emulated()) {
    return "qemu's user-mode emulation reserves more address space than the limit allows";
  }
  return nullptr;
}

bool Root() {
  return geteuid() == 0;
}

std::string Call(const std::string& on_time, const std::string& name) {
  return CallRecordText(on_time, name, "NODE TOWN", "2400", TodayText(), "", on_time, "5");
}

class HostileReadsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0); }
  // A sticky, world-writable directory such as /tmp, owned by `owner`.
  std::string MakeSharedDir(const std::string& name, uid_t owner = 0) {
    EXPECT_EQ(mkdir((dir_ / name).c_str(), 0755), 0);
    EXPECT_EQ(chown((dir_ / name).c_str(), owner, owner), 0);
    EXPECT_EQ(chmod((dir_ / name).c_str(), 01777), 0);
    return dir_ / name;
  }
  void Link(const std::string& target, const std::string& name, uid_t owner) {
    ASSERT_EQ(symlink(target.c_str(), (dir_ / name).c_str()), 0);
    ASSERT_EQ(lchown((dir_ / name).c_str(), owner, owner), 0);
  }
  // A file only its owner may read.
  void WritePrivate(const std::string& name, const std::string& bytes, uid_t owner = 0) {
    dir_.Write(name, bytes);
    ASSERT_EQ(chmod((dir_ / name).c_str(), 0600), 0);
    ASSERT_EQ(chown((dir_ / name).c_str(), owner, owner), 0);
  }
  void WriteConfig(const std::string& name, const std::string& log) {
    dir_.Write(name, PaddedConfig(dir_ / "HELLO1.BBS", log, "Gullmere"));
  }
  // Gives the board to `owner`, the user its runs are made as.
  void GiveBoardTo(uid_t owner) {
    for (const std::string& name : ListDir(dir_.path())) {
      struct stat info {};
      if (lstat((dir_ / name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        ASSERT_EQ(chown((dir_ / name).c_str(), owner, owner), 0);
      }
    }
    ASSERT_EQ(chown(dir_.path().c_str(), owner, owner), 0);
  }
  static std::string Refusal(const std::string& link, uid_t owner = kNobody) {
    return "the symbolic link \"" + link +
           "\" sits in a sticky, world-writable directory and belongs to uid " +
           std::to_string(owner) +
           ", neither this user nor the directory's owner; it is not "
           "followed";
  }

  // A board in the fixture's directory whose node logs sit in a shared
  // directory, two of them links `planter` put there, run as `runner`.
  void RunBoardWithPlantedNodeLogs(uid_t runner, uid_t planter) {
    const std::string shared = MakeSharedDir("ww");
    WritePrivate("private.log", Call("09:00", "PRIVATE CALLER"), runner);
    dir_.Write("mine.log", Call("11:00", "SYSOP'S LINK"));
    dir_.Write("ww/ACTIVITY.001", Call("10:00", "NODE ONE CALLER"));
    ASSERT_EQ(chown((dir_ / "ww/ACTIVITY.001").c_str(), runner, runner), 0);
    Link("../private.log", "ww/ACTIVITY.002", planter);
    Link("/proc/self/mem", "ww/ACTIVITY.003", planter);
    Link("../mine.log", "ww/ACTIVITY.004", runner);
    WriteConfig("vespholo.cfg", shared + "/ACTIVITY.*");
    dir_.Write("noshow.lst", "");
    GiveBoardTo(runner);
    const BinaryResult result =
        RunShaped({"vespholo.cfg"}, dir_.path(), {.ulimit = "", .as_nobody = runner == kNobody});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err,
              "vespholo: activity log \"" + shared +
                  "/ACTIVITY.002\" is left out: " + Refusal(shared + "/ACTIVITY.002", planter) +
                  "\nvespholo: activity log \"" + shared + "/ACTIVITY.003\" is left out: " +
                  Refusal(shared + "/ACTIVITY.003", planter) + "\n");
    const std::string bulletin = ReadFile(dir_ / "HELLO1.BBS");
    EXPECT_NE(bulletin.find("NODE ONE CALLER"), std::string::npos);
    EXPECT_NE(bulletin.find("SYSOP'S LINK"), std::string::npos);
    EXPECT_EQ(bulletin.find("PRIVATE CALLER"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat((dir_ / "HELLO1.BBS").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, runner);
    const BinaryResult check = RunShaped({"--check", "vespholo.cfg"}, dir_.path(),
                                         {.ulimit = "", .as_nobody = runner == kNobody});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(
        check.out.find("node log \"" + shared + "/ACTIVITY.003\": left out of the bulletin: " +
                       Refusal(shared + "/ACTIVITY.003", planter) + "\n"),
        std::string::npos)
        << check.out;
    EXPECT_EQ(check.out.find("PRIVATE CALLER"), std::string::npos) << check.out;
  }

  TempDir dir_;
};

// A node log that another user linked to a file of ours (or to the
// process's own memory) is left out, with a line that names it; the rest
// of the board is written, links its owner made included.
TEST_F(HostileReadsTest, PlantedLinksAmongNodeLogsAreLeftOutAndNamed) {
  if (!Root()) {
    GTEST_SKIP() << "needs root to plant links as another user";
  }
  RunBoardWithPlantedNodeLogs(0, kNobody);
}

TEST_F(HostileReadsTest, PlantedLinksAmongNodeLogsAreLeftOutAsNobody) {
  if (const std::string why = WhyNotAsNobody(dir_.path()); !why.empty()) {
    GTEST_SKIP() << why;
  }
  RunBoardWithPlantedNodeLogs(kNobody, kSomeoneElse);
}

// The configuration, the one log and the hide list reached through a link
// another user planted are refused before a byte of them is read, by the
// run and by --check alike.
TEST_F(HostileReadsTest, PlantedLinksAsTheConfigurationTheLogOrTheHideListAreRefused) {
  if (!Root()) {
    GTEST_SKIP() << "needs root to plant links as another user";
  }
  const std::string shared = MakeSharedDir("ww");
  const std::string secret = "root:SECRET-HASH:19000:0:99999:7:::";
  WritePrivate("shadow", secret + "\n");
  WritePrivate("private.log", Call("09:00", "PRIVATE CALLER"));
  dir_.Write("ww/ACTIVITY.001", Call("10:00", "NODE ONE CALLER"));
  WriteConfig("real.cfg", "ww/ACTIVITY.001");
  Link("../real.cfg", "ww/planted.cfg", kNobody);
  Link("../private.log", "ww/ACTIVITY.002", kNobody);
  WriteConfig("ww/two.cfg", "ww/ACTIVITY.002");
  WriteConfig("ww/vespholo.cfg", shared + "/ACTIVITY.001");
  Link("../shadow", "ww/noshow.lst", kNobody);
  dir_.Write("noshow.lst", "");
  const struct {
    const char* what;
    std::string cwd;
    std::string config;
    std::string err;
  } kCases[] = {
      {"the configuration", dir_.path(), "ww/planted.cfg",
       "vespholo: cannot open configuration file \"ww/planted.cfg\": " + Refusal("ww/planted.cfg") +
           "\n"},
      {"the one log", dir_.path(), "ww/two.cfg",
       "vespholo: cannot open activity log \"ww/ACTIVITY.002\": " + Refusal("ww/ACTIVITY.002") +
           "\n"},
      {"the hide list", shared, "vespholo.cfg",
       "vespholo: cannot open hide list \"./noshow.lst\": " + Refusal("noshow.lst") + "\n"},
  };
  for (const auto& c : kCases) {
    const BinaryResult run = RunShaped({c.config}, c.cwd);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
    const BinaryResult check = RunShaped({"--check", c.config}, c.cwd);
    EXPECT_EQ(check.status, 1) << c.what;
    EXPECT_EQ(check.err, "") << c.what;
    EXPECT_NE(check.out.find("result: a run would fail: " + c.err.substr(10, c.err.size() - 11)),
              std::string::npos)
        << c.what << "\n"
        << check.out;
    for (const std::string& said : {run.out, run.err, check.out}) {
      EXPECT_EQ(said.find("SECRET"), std::string::npos) << c.what << ": " << said;
      EXPECT_EQ(said.find("PRIVATE CALLER"), std::string::npos) << c.what << ": " << said;
    }
  }
  EXPECT_FALSE(Exists(dir_ / "HELLO1.BBS"));
}

// A FIFO or a device as the hide list, in any case of its name, is refused
// at once: waiting on it would hold every run, and a oneshot unit with it.
void ExpectHideListThatIsNoRegularFileRefused(const TempDir& dir, const Shape& shape) {
  dir.Write("ACTIVITY.001", Call("10:00", "NODE ONE CALLER"));
  dir.Write("vespholo.cfg", PaddedConfig(dir / "HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
  const struct {
    const char* name;
    std::function<void()> make;
    std::string kind;
  } kCases[] = {
      {"NOSHOW.LST", [&] { ASSERT_EQ(mkfifo((dir / "NOSHOW.LST").c_str(), 0666), 0); }, "a FIFO"},
      {"noshow.lst", [&] { ASSERT_EQ(symlink("/dev/zero", (dir / "noshow.lst").c_str()), 0); },
       "a character device"},
  };
  for (const auto& c : kCases) {
    c.make();
    const std::string cause = "cannot open hide list \"./" + std::string(c.name) + "\": it is " +
                              c.kind + ", not a regular file (an empty noshow.lst hides nobody)";
    const BinaryResult run = RunShaped({"vespholo.cfg"}, dir.path(), shape);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.err, "vespholo: " + cause + "\n") << c.name;
    const BinaryResult check = RunShaped({"--check", "vespholo.cfg"}, dir.path(), shape);
    EXPECT_EQ(check.status, 1) << c.name;
    EXPECT_NE(check.out.find("hide list: " + (dir / c.name) + ", but " + cause), std::string::npos)
        << c.name << "\n"
        << check.out;
    unlink((dir / c.name).c_str());
  }
  EXPECT_FALSE(Exists(dir / "HELLO1.BBS"));
}

TEST_F(HostileReadsTest, HideListThatIsNoRegularFileIsRefusedAtOnce) {
  ExpectHideListThatIsNoRegularFileRefused(dir_, Shape{});
}

TEST_F(HostileReadsTest, HideListThatIsNoRegularFileIsRefusedAtOnceAsNobody) {
  if (const std::string why = WhyNotAsNobody(dir_.path()); !why.empty()) {
    GTEST_SKIP() << why;
  }
  ExpectHideListThatIsNoRegularFileRefused(dir_, Shape{.ulimit = "", .as_nobody = true});
}

// A configuration that is no small regular file ends every program that
// reads it at once with one line: a FIFO is not waited on, /dev/zero not
// read, a file of 200 MB refused before a byte of it is read, as is a
// line longer than a configuration ever holds.
TEST_F(HostileReadsTest, AConfigurationPastItsBoundsEndsEveryProgramAtOnce) {
  dir_.Write("ACTIVITY.001", Call("10:00", "NODE ONE CALLER"));
  dir_.Write("noshow.lst", "");
  const std::string good = PaddedConfig(dir_ / "HELLO1.BBS", "ACTIVITY.001", "Gullmere");
  ASSERT_EQ(mkfifo((dir_ / "fifo.cfg").c_str(), 0666), 0);
  ASSERT_EQ(symlink("/dev/zero", (dir_ / "zero.cfg").c_str()), 0);
  // Sparse: its size is what is refused.
  dir_.Write("big.cfg", good);
  ASSERT_EQ(truncate((dir_ / "big.cfg").c_str(), 200LL << 20), 0);
  dir_.Write("long.cfg", good + std::string(5000, 'x') + "\r\n");
  const struct {
    const char* config;
    std::string cause;
  } kCases[] = {
      {"fifo.cfg", "cannot open configuration file \"fifo.cfg\": it is a FIFO, not a regular file"},
      {"zero.cfg",
       "cannot open configuration file \"zero.cfg\": it is a character device, not a regular "
       "file"},
      {"big.cfg",
       "configuration file \"big.cfg\" is 200 MB; a configuration file is at most 64 KB"},
      {"long.cfg",
       "configuration file \"long.cfg\" has a line of 5 KB (line 5); a line of a configuration "
       "file is at most 4 KB"},
  };
  const struct {
    const char* name;
    std::string program;
    bool check;
  } kPrograms[] = {
      {"vespholo", VespholoBinary(), false},
      {"vespholo", VespholoBinary(), true},
      {"vespholo-stats", VESPHOLO_STATS_BINARY_PATH, false},
      {"vespholo-stats", VESPHOLO_STATS_BINARY_PATH, true},
  };
  for (const auto& c : kCases) {
    for (const auto& p : kPrograms) {
      const std::string what = std::string(p.name) + (p.check ? " --check " : " ") + c.config;
      std::vector<std::string> args = {c.config};
      if (p.check) {
        args.insert(args.begin(), "--check");
      }
      const BinaryResult result =
          RunShaped(args, dir_.path(), {.ulimit = "", .as_nobody = false, .program = p.program});
      EXPECT_EQ(result.status, 1) << what << "\n" << result.out << result.err;
      if (p.check) {
        EXPECT_NE(result.out.find("result: a run would fail: " + c.cause + "\n"), std::string::npos)
            << what << "\n"
            << result.out;
      } else {
        EXPECT_EQ(result.err, std::string(p.name) + ": " + c.cause + "\n") << what;
      }
      if (PeakIsTheProgramsOwn()) {
        EXPECT_LT(result.peak_rss_kb, 16 * 1024) << what;
      }
    }
  }
  EXPECT_FALSE(Exists(dir_ / "HELLO1.BBS"));
}

// --check says what a FIFO or a device as the log is without opening it:
// it neither waits for a writer nor takes the data a writer sends.
TEST_F(HostileReadsTest, CheckNeitherWaitsForNorTakesTheDataOfAStreamLog) {
  dir_.Write("noshow.lst", "");
  const std::string fifo = dir_ / "ACTIVITY.001";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const std::string record = Call("10:00", "NODE ONE CALLER");
  const struct {
    const char* what;
    std::string log;
    bool writer;
    std::string kind;
  } kCases[] = {
      {"a FIFO without a writer", fifo, false, "a FIFO"},
      {"a FIFO with a writer", fifo, true, "a FIFO"},
      {"/dev/zero", "/dev/zero", false, "a character device"},
  };
  for (const auto& c : kCases) {
    WriteConfig("vespholo.cfg", c.log);
    // A writer that holds the FIFO open with a call record in it.
    const int held = c.writer ? open(fifo.c_str(), O_RDWR | O_NONBLOCK) : -1;
    if (c.writer) {
      ASSERT_EQ(write(held, record.data(), record.size()), static_cast<ssize_t>(record.size()));
    }
    const BinaryResult check = RunShaped({"--check", "vespholo.cfg"}, dir_.path());
    EXPECT_EQ(check.status, 0) << c.what << "\n" << check.out << check.err;
    EXPECT_NE(check.out.find("activity log: " + c.kind + ": a run would read it as it comes\n"),
              std::string::npos)
        << c.what << "\n"
        << check.out;
    EXPECT_NE(check.out.find("\nresult: a run would read the activity log as it comes; what it "
                             "brings decides the bulletin\n"),
              std::string::npos)
        << c.what << "\n"
        << check.out;
    if (c.writer) {
      std::string left(record.size() + 1, '\0');
      EXPECT_EQ(read(held, left.data(), left.size()), static_cast<ssize_t>(record.size()))
          << "the check took the writer's data";
      close(held);
    }
  }
}

// --check under a small address space, on a board of 200 node logs that
// end in megabytes of lines of no record: the check reads their ends a
// window at a time, not whole, and says what a run would do.
TEST_F(HostileReadsTest, CheckUnderLittleMemoryReadsTheLogsEnds) {
  if (const char* why = WhyNoAddressSpaceLimit()) {
    GTEST_SKIP() << why;
  }
  std::string log = Call("10:00", "NODE ONE CALLER");
  while (log.size() < 5 * 1024 * 1024) {
    log += "09:31 the board waits for the next call\r\n";
  }
  dir_.Write("ACTIVITY.001", log);
  for (int i = 2; i <= 200; ++i) {
    const std::string name = "ACTIVITY." + std::to_string(1000 + i).substr(1);
    ASSERT_EQ(link((dir_ / "ACTIVITY.001").c_str(), (dir_ / name).c_str()), 0);
  }
  WriteConfig("vespholo.cfg", dir_ / "ACTIVITY.*");
  dir_.Write("noshow.lst", "");
  const Shape little = {.ulimit = "-v 20000", .as_nobody = false};
  const BinaryResult check = RunShaped({"--check", "vespholo.cfg"}, dir_.path(), little);
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.out.find("result: a run would write the bulletin with 200 calls"),
            std::string::npos)
      << check.out;
}

// 200 node logs of a day under a limit of about 60 MB of address space:
// the threads' stacks and the allocator's arenas fit it, so the run, the
// check and the statistics each end well with every call.
TEST_F(HostileReadsTest, ManyNodeLogsOfADayUnderLittleAddressSpace) {
  if (const char* why = WhyNoAddressSpaceLimit()) {
    GTEST_SKIP() << why;
  }
  dir_.Write("ACTIVITY.001", CallsOfToday(100));
  for (int i = 2; i <= 200; ++i) {
    const std::string name = "ACTIVITY." + std::to_string(1000 + i).substr(1);
    ASSERT_EQ(link((dir_ / "ACTIVITY.001").c_str(), (dir_ / name).c_str()), 0);
  }
  WriteConfig("vespholo.cfg", dir_ / "ACTIVITY.*");
  dir_.Write("noshow.lst", "");
  const Shape little = {.ulimit = "-v 60000", .as_nobody = false};
  const BinaryResult run = RunShaped({"vespholo.cfg"}, dir_.path(), little);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadFile(dir_ / "HELLO1.BBS").find("Calls:  20000 "), std::string::npos);
  const BinaryResult check = RunShaped({"--check", "vespholo.cfg"}, dir_.path(), little);
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("result: a run would write the bulletin with 20000 calls"),
            std::string::npos)
      << check.out;
  const BinaryResult stats =
      RunShaped({"vespholo.cfg"}, dir_.path(),
                {.ulimit = "-v 60000", .as_nobody = false, .program = VESPHOLO_STATS_BINARY_PATH});
  EXPECT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.out.find(" 20000 calls "), std::string::npos) << stats.out;
}

// 200 node logs under a limit of 16 descriptors: the scans share what there
// is, and every call is written.
TEST_F(HostileReadsTest, ManyNodeLogsUnderFewDescriptors) {
  std::string log;
  while (log.size() < 8 * 1024 * 1024) {
    log += CallRecordText("09:00", "OLD CALLER", "YESTERVILLE", "2400", DaysAgoText(1), "", "09:30",
                          "5");
  }
  dir_.Write("ACTIVITY.001", log + Call("10:00", "NODE CALLER"));
  for (int i = 2; i <= 200; ++i) {
    const std::string name = "ACTIVITY." + std::to_string(1000 + i).substr(1);
    ASSERT_EQ(link((dir_ / "ACTIVITY.001").c_str(), (dir_ / name).c_str()), 0);
  }
  WriteConfig("vespholo.cfg", dir_ / "ACTIVITY.*");
  dir_.Write("noshow.lst", "nobody hidden");
  const BinaryResult run =
      RunShaped({"vespholo.cfg"}, dir_.path(), {.ulimit = "-n 16", .as_nobody = false});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(ReadFile(dir_ / "HELLO1.BBS").find("Calls:  200 "), std::string::npos);
  const BinaryResult check =
      RunShaped({"--check", "vespholo.cfg"}, dir_.path(), {.ulimit = "-n 16", .as_nobody = false});
  EXPECT_EQ(check.status, 0) << check.out;
}

// A line of 100 MB in a record of another day costs a run no more memory
// than an honest log does: as the one log, as each of eight node logs read
// at once, and through a pipe, whose line ends are told from a bounded
// look ahead.
TEST_F(HostileReadsTest, ALineOfAHundredMegabytesCostsLittleMemory) {
  constexpr std::size_t kLine = 100 * 1000 * 1000;
  const std::string head = std::string(40, '-') +
                           "\r\n09:00 OLD CALLER [1] x TOWN at 2400 bps on " + DaysAgoText(1) +
                           "\r\n09:01 ";
  const std::string tail = "\r\n09:30 Signed off NORMALLY. Time Logged: 5 with 0 left\r\n";
  // Written a block at a time: a run's peak memory as the kernel tells it
  // counts what this process held when it started the run.
  const std::string block(1 << 20, 'x');
  {
    std::ofstream out(dir_ / "ACTIVITY.001", std::ios::binary);
    out << head;
    for (std::size_t done = 0; done < kLine; done += block.size()) {
      out << block;
    }
    out << tail;
  }
  for (int i = 2; i <= 8; ++i) {
    ASSERT_EQ(
        link((dir_ / "ACTIVITY.001").c_str(), (dir_ / ("ACTIVITY.00" + std::to_string(i))).c_str()),
        0);
  }
  ASSERT_EQ(mkfifo((dir_ / "pipe.log").c_str(), 0600), 0);
  signal(SIGPIPE, SIG_IGN);  // a run that stops reading ends the writer's loop, not this test
  dir_.Write("noshow.lst", "");
  const struct {
    const char* what;
    std::string log;
  } kCases[] = {
      {"one log", "ACTIVITY.001"},
      {"eight node logs", "ACTIVITY.00?"},
      {"a pipe", "pipe.log"},
  };
  for (const auto& c : kCases) {
    WriteConfig("vespholo.cfg", c.log);
    std::thread writer;
    if (c.log == "pipe.log") {
      writer = std::thread([&] {
        const int fd = open((dir_ / "pipe.log").c_str(), O_WRONLY);
        bool ok = write(fd, head.data(), head.size()) > 0;
        for (std::size_t done = 0; ok && done < kLine; done += block.size()) {
          ok = write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
        }
        ok = ok && write(fd, tail.data(), tail.size()) > 0;
        close(fd);
      });
    }
    const BinaryResult result = RunVespholo({"vespholo.cfg"}, dir_.path());
    if (writer.joinable()) {
      writer.join();
    }
    EXPECT_EQ(result.status, 0) << c.what << ": " << result.err;
    std::cout << "peak memory of a run on a line of 100 MB, " << c.what << ": "
              << static_cast<double>(result.peak_rss_kb) / 1024 << " MB\n";
    if (PeakIsTheProgramsOwn()) {
      EXPECT_LT(result.peak_rss_kb, 16 * 1024) << c.what;
    }
  }
}

}  // namespace
}  // namespace vh::testing
