// The built program on a shared machine: links another user planted,
// devices and FIFOs where the bulletin should be, bulletin paths that name
// the hide list, hold control bytes or are DOS paths, and runs killed
// outright. Each attack ends with a refusal (status 1, one line naming the
// path and why) and every file as it was, or with nothing left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/binary_runner.h"
#include "e2e/process_watch.h"
#include "support/sample_log.h"
#include "support/tmux_session.h"
#include "support/wait_until.h"

namespace vh::testing {
namespace {

using vh::test::ShellQuote;
using vh::test::TmuxSession;

// Points the bulletin, the log or the configuration at something awkward, runs the program and
// then checks the message as well as the files on disk. Most tests change SetUp's working board
// through UseBulletin and run it to the end with Run; the tests with signals hold a live process
// instead and wait until they can observe the state they want to interrupt. MakeSharedDir and Link
// give files to other users, so the tests that use them need root and are skipped otherwise.
constexpr uid_t kNobody = 65534;
const std::string kOldBulletin = "@NOPAUSE@@CLS@\r\nthe bulletin of the last day with calls\r\n";
const std::string kPrecious = "a file of root's that no bulletin may replace\n";
// In the order ListDir returns, capitals before small letters, so that the two can be compared
// directly.
const std::vector<std::string> kBoardFiles = {"ACTIVITY.001", "HELLO1.BBS", "noshow.lst",
                                              "vespholo.cfg"};

class FileSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
    dir_.Write("noshow.lst", "NOBODY AT ALL\r\n");
    dir_.Write("HELLO1.BBS", kOldBulletin);
    dir_.Write("ACTIVITY.001", TwoCallLog(TodayText(), DaysAgoText(1)));
  }
  // Writes the whole configuration anew; only the bulletin path differs from the one SetUp made.
  void UseBulletin(const std::string& path) {
    dir_.Write("vespholo.cfg", PaddedConfig(path, "ACTIVITY.001", "Gullmere"));
  }
  BinaryResult Run() { return RunVespholo({"vespholo.cfg"}, dir_.path()); }
  static bool Root() { return geteuid() == 0; }
  // A sticky, world-writable directory such as /tmp, owned by `owner`.
  void MakeSharedDir(const std::string& name, uid_t owner = 0) {
    ASSERT_EQ(mkdir((dir_ / name).c_str(), 0755), 0);
    ASSERT_EQ(chown((dir_ / name).c_str(), owner, owner), 0);
    // The mode is set here and not in mkdir, where the umask could take the write bits away and
    // leave a directory that is not shared.
    ASSERT_EQ(chmod((dir_ / name).c_str(), 01777), 0);
  }
  // A relative target is resolved from the directory that holds the link, not from dir_:
  // "../precious" in tmp means the file precious beside tmp.
  void Link(const std::string& target, const std::string& name, uid_t owner) {
    ASSERT_EQ(symlink(target.c_str(), (dir_ / name).c_str()), 0);
    // lchown changes the link itself. chown would follow it and change the target's owner, or fail
    // where the target does not exist, as with created.bbs.
    ASSERT_EQ(lchown((dir_ / name).c_str(), owner, owner), 0);
  }
  // The two paths differ when the link at fault is not the configured path itself: for "mine.bbs"
  // it is tmp/HELLO1.BBS, one step further on. The uid in the text is kNobody written out, so the
  // two must change together.
  static std::string Refusal(const std::string& bulletin, const std::string& link) {
    return "vespholo: cannot write bulletin \"" + bulletin + "\": the symbolic link \"" + link +
           "\" sits in a sticky, world-writable directory and belongs to uid 65534, neither this "
           "user nor the directory's owner; it is not followed\n";
  }

  TempDir dir_;
};

TEST_F(FileSafetyTest, PlantedLinksAreRefusedAndLinksTheirOwnerMayDirectAreFollowed) {
  if (!Root()) {
    GTEST_SKIP() << "needs root to plant links as another user";
  }
  MakeSharedDir("tmp");
  MakeSharedDir("theirs", kNobody);  // a shared directory of the BBS's user
  ASSERT_EQ(mkdir((dir_ / "disp").c_str(), 0755), 0);
  dir_.Write("precious", kPrecious);
  Link("../precious", "tmp/HELLO1.BBS", kNobody);
  Link("../created.bbs", "tmp/NEW.BBS", kNobody);
  Link("../disp", "tmp/disp", kNobody);
  Link("tmp/HELLO1.BBS", "mine.bbs", 0);
  Link("../disp/A.BBS", "theirs/A.BBS", kNobody);
  Link("../disp/B.BBS", "tmp/B.BBS", 0);
  Link("disp/C.BBS", "plain.bbs", kNobody);  // not in a shared directory
  // In a shared directory a link counts only if it belongs to the user of the run or to the
  // directory's owner. So nobody's links in root's tmp are refused, also as a directory in the
  // middle of the path or when reached through root's own mine.bbs. Nobody's link in nobody's own
  // "theirs", root's link in tmp, and a link in an ordinary directory are followed.
  const struct {
    std::string bulletin;
    std::string refusal;  // empty: the link is followed and the bulletin written there
    std::string written;
  } kCases[] = {
      {"tmp/HELLO1.BBS", Refusal("tmp/HELLO1.BBS", "tmp/HELLO1.BBS"), ""},
      {"tmp/NEW.BBS", Refusal("tmp/NEW.BBS", "tmp/NEW.BBS"), ""},
      {"tmp/disp/HELLO1.BBS", Refusal("tmp/disp/HELLO1.BBS", "tmp/disp"), ""},
      {"mine.bbs", Refusal("mine.bbs", "tmp/HELLO1.BBS"), ""},
      {"theirs/A.BBS", "", "disp/A.BBS"},
      {"tmp/B.BBS", "", "disp/B.BBS"},
      {"plain.bbs", "", "disp/C.BBS"},
  };
  for (const auto& c : kCases) {
    UseBulletin(c.bulletin);
    const BinaryResult result = Run();
    if (c.refusal.empty()) {
      EXPECT_EQ(result.status, 0) << c.bulletin << ": " << result.err;
      EXPECT_NE(ReadFile(dir_ / c.written).find("MARY JONES"), std::string::npos) << c.bulletin;
    } else {
      EXPECT_EQ(result.status, 1) << c.bulletin;
      EXPECT_EQ(result.err, c.refusal);
    }
  }
  EXPECT_EQ(ReadFile(dir_ / "precious"), kPrecious);
  // The link tmp/NEW.BBS points to a file that does not exist; had it been followed, the run would
  // have created it here.
  EXPECT_FALSE(Exists(dir_ / "created.bbs"));
  // Exactly the three followed links delivered a file. HELLO1.BBS would be here too if the refused
  // tmp/disp had been entered.
  EXPECT_EQ(ListDir(dir_ / "disp"), (std::vector<std::string>{"A.BBS", "B.BBS", "C.BBS"}));
  // The planted links are still in place, and no run left a temporary file beside them.
  EXPECT_EQ(ListDir(dir_ / "tmp"),
            (std::vector<std::string>{"B.BBS", "HELLO1.BBS", "NEW.BBS", "disp"}));
}

TEST_F(FileSafetyTest, BulletinThatIsNoRegularFileIsRefusedAndStaysWhatItWas) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string sock_path = dir_ / "sock";
  // The comparison is strict so that one byte of sun_path stays free: copy writes no terminating
  // zero, and the path ends at a zero left by the initialisation of address.
  ASSERT_LT(sock_path.size(), sizeof address.sun_path);
  sock_path.copy(address.sun_path, sock_path.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // The name that bind made stays on disk after the socket is closed, and that leftover is what
  // the run meets.
  close(sock);
  ASSERT_EQ(symlink("fifo", (dir_ / "fifo.bbs").c_str()), 0);
  struct Case {
    std::string bulletin;
    std::string kind;
    mode_t type;
  };
  // The link fifo.bbs is named in the message as configured, but the kind given is that of its
  // target. No one reads the FIFO, so a run that simply opened it for writing would wait instead
  // of ending with status 1.
  std::vector<Case> cases = {
      {"fifo", "a FIFO", S_IFIFO}, {"fifo.bbs", "a FIFO", S_IFIFO}, {"sock", "a socket", S_IFSOCK}};
  // Making a device needs root and can be denied even then, so the case is added only if mknod
  // succeeds.
  if (Root() && mknod((dir_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    cases.push_back({"null", "a character device", S_IFCHR});
  }
  for (const Case& c : cases) {
    UseBulletin(c.bulletin);
    const BinaryResult result = Run();
    EXPECT_EQ(result.status, 1) << c.bulletin;
    EXPECT_EQ(result.err, "vespholo: cannot write bulletin \"" + c.bulletin + "\": it is " +
                              c.kind + ", not a regular file\n");
    struct stat info {};
    // stat follows links, so for fifo.bbs this looks at the FIFO behind it, and it does so without
    // opening anything.
    ASSERT_EQ(stat((dir_ / c.bulletin).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IFMT, c.type) << c.bulletin << " was replaced";
  }
}

TEST_F(FileSafetyTest, BulletinPathsNamingNoFileTheBbsShowsAreRefused) {
  // A drive letter with a colon or a backslash is enough by itself: "c:hello1.bbs" has only the
  // first and "DISP\HELLO1.BBS" only the second. The quoted value goes on to the closing quote on
  // the next line and so takes in CR and LF, which the message shows as \x0D\x0A.
  const struct {
    std::string config;  // the configuration file's bytes
    std::string stderr_line;
  } kCases[] = {
      {PaddedConfig("C:\\WC30\\DISP\\HELLO1.BBS", "ACTIVITY.001", "Gullmere"),
       "vespholo: the bulletin path \"C:\\WC30\\DISP\\HELLO1.BBS\" looks like a DOS path; give "
       "the Linux path of the file\n"},
      {PaddedConfig("c:hello1.bbs", "ACTIVITY.001", "Gullmere"),
       "vespholo: the bulletin path \"c:hello1.bbs\" looks like a DOS path; give the Linux path "
       "of the file\n"},
      {PaddedConfig("DISP\\HELLO1.BBS", "ACTIVITY.001", "Gullmere"),
       "vespholo: the bulletin path \"DISP\\HELLO1.BBS\" looks like a DOS path; give the Linux "
       "path of the file\n"},
      // A quoted value runs over the line end.
      {"----RESERVED---\r\n\"HELLO1.BBS\r\n\"\r\nACTIVITY.001\r\nGullmere\r\n",
       "vespholo: the bulletin path \"HELLO1.BBS\\x0D\\x0A\" holds a control character; give "
       "the path of the file without it\n"},
      {PaddedConfig("HELLO1.BBS\t", "ACTIVITY.001", "Gullmere"),
       "vespholo: the bulletin path \"HELLO1.BBS\\x09\" holds a control character; give the "
       "path of the file without it\n"},
  };
  for (const auto& c : kCases) {
    dir_.Write("vespholo.cfg", c.config);
    const BinaryResult result = Run();
    EXPECT_EQ(result.status, 1) << c.stderr_line;
    EXPECT_EQ(result.err, c.stderr_line);
    // Linux accepts all of these as file names, so without the refusal a run could create a file
    // with such a name.
    EXPECT_EQ(ListDir(dir_.path()), kBoardFiles) << "a junk file was made";
    EXPECT_EQ(ReadFile(dir_ / "HELLO1.BBS"), kOldBulletin);
  }
}

TEST_F(FileSafetyTest, BulletinPathNamingTheHideListUnderAnyCaseIsRefused) {
  ASSERT_EQ(symlink("noshow.lst", (dir_ / "hello.lnk").c_str()), 0);
  ASSERT_EQ(mkdir((dir_ / "disp").c_str(), 0755), 0);
  // The check has to go beyond comparing text: hello.lnk and disp/../noshow.lst lead to the list
  // under other names. With NOSHOW.LST on disk, "noshow.lst" is refused although no file has
  // exactly that spelling.
  const struct {
    std::string hide_list;  // the hide list's name on disk
    std::string bulletin;
  } kCases[] = {
      {"noshow.lst", "noshow.lst"}, {"noshow.lst", "./NOSHOW.LST"},
      {"NOSHOW.LST", "noshow.lst"}, {"NOSHOW.LST", "NoShow.Lst"},
      {"noshow.lst", "hello.lnk"},  {"noshow.lst", "disp/../noshow.lst"},
  };
  for (const auto& c : kCases) {
    // Removes the list under both spellings, so that each case starts with exactly the one it
    // writes next. The link hello.lnk stays and resolves again once noshow.lst is back.
    for (const std::string& name : ListDir(dir_.path())) {
      if (name == "noshow.lst" || name == "NOSHOW.LST") {
        unlink((dir_ / name).c_str());
      }
    }
    dir_.Write(c.hide_list, "MARY JONES\r\n");
    UseBulletin(c.bulletin);
    const BinaryResult result = Run();
    EXPECT_EQ(result.status, 1) << c.hide_list << " " << c.bulletin;
    EXPECT_EQ(result.err, "vespholo: the bulletin path \"" + c.bulletin +
                              "\" names the hide list; give the bulletin a file of its own\n");
    EXPECT_EQ(ReadFile(dir_ / c.hide_list), "MARY JONES\r\n") << c.bulletin;
  }
  // A file of that name elsewhere is no hide list.
  UseBulletin("disp/NOSHOW.LST");
  EXPECT_EQ(Run().status, 0);
  // Looks for Dave Miller because the last case left a hide list that names MARY JONES.
  EXPECT_NE(ReadFile(dir_ / "disp/NOSHOW.LST").find("Dave Miller"), std::string::npos);
}

TEST_F(FileSafetyTest, RunKilledWhileWritingLeavesNothingBehind) {
  // Some 30 MB of bulletin: the kill lands while it is being written.
  dir_.Write("ACTIVITY.001", CallsOfToday(300000));
  // Started without waiting for its end, so that the test can watch it and choose the moment of
  // the kill.
  VespholoProcess run({"vespholo.cfg"}, dir_.path());
  ASSERT_TRUE(WaitUntil(
      [&] {
        // The file being written has no name, so a directory listing cannot show it; it is found
        // among the files the process holds open. A size above zero means that bytes have already
        // been written.
        const std::vector<long long> sizes = UnnamedFilesOpenIn(dir_.path(), run.pid());
        return !sizes.empty() && sizes.front() > 0;
      },
      10000, 1))
      << "no bulletin was begun in an unnamed file";
  run.Signal(SIGKILL);
  // 128 + 9 = 137. A run that had finished before the signal would give another status, so this
  // also confirms that the kill came in time.
  EXPECT_EQ(run.Wait().status, 128 + SIGKILL);
  // SIGKILL leaves the program no chance to tidy up. The system itself discards an unnamed file
  // when the last descriptor to it is closed.
  EXPECT_EQ(ListDir(dir_.path()), kBoardFiles);
  EXPECT_EQ(ReadFile(dir_ / "HELLO1.BBS"), kOldBulletin);
}

TEST_F(FileSafetyTest, WithoutUnnamedFilesTheNextRunRemovesWhatAKilledOneLeft) {
  if (Emulated()) {
    GTEST_SKIP() << kNoSeccompUnderEmulation;
  }
  // This helper starts the program named in its first argument with unnamed files unavailable,
  // which forces it to use a temporary file with a name.
  const std::string without = WITHOUT_TMPFILE_PATH;
  const std::string vespholo = VESPHOLO_BINARY_PATH;
  dir_.Write("ACTIVITY.001", CallsOfToday(300000));
  std::string stale;
  {
    BinaryProcess run(without, {vespholo, "vespholo.cfg"}, dir_.path());
    ASSERT_TRUE(WaitUntil(
        [&] {
          for (const std::string& name : ListDir(dir_.path())) {
            struct stat info {};
            // rfind from position 0 tests for the prefix only, as the rest of the name varies.
            // stat may fail when the file disappears after the listing, and the next look then
            // decides.
            if (name.rfind(".HELLO1.BBS.", 0) == 0 && stat((dir_ / name).c_str(), &info) == 0 &&
                info.st_size > 0) {
              stale = name;
              return true;
            }
          }
          return false;
        },
        10000, 1))
        << "no named temporary file was begun";
    run.Signal(SIGKILL);
    EXPECT_EQ(run.Wait().status, 128 + SIGKILL);
  }
  std::vector<std::string> left = kBoardFiles;
  // The name begins with a dot, which sorts before the letters, so it belongs at the front of the
  // expected listing.
  left.insert(left.begin(), stale);
  ASSERT_EQ(ListDir(dir_.path()), left) << "the killed run left its temporary file";
  // A short log is enough here: the second run has to remove the stale file and still write a good
  // bulletin.
  dir_.Write("ACTIVITY.001", TwoCallLog(TodayText(), DaysAgoText(1)));
  const BinaryResult next = RunBinary(without, {vespholo, "vespholo.cfg"}, dir_.path());
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(ListDir(dir_.path()), kBoardFiles);
  EXPECT_NE(ReadFile(dir_ / "HELLO1.BBS").find("MARY JONES"), std::string::npos);
}

// A FIFO as the activity log is read as it comes: the run waits for its
// writer, and Ctrl-C ends that wait. (A FIFO as the configuration is
// refused at once, without waiting.)
TEST_F(FileSafetyTest, CtrlCWhileOpeningAFifoIsAnInterruption) {
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0644), 0);
  dir_.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "pipe", "Gullmere"));
  VespholoProcess run({"vespholo.cfg"}, dir_.path());
  // With no writer the open of the FIFO does not return. The signal must fall into that wait, so
  // the test first makes sure that the process has reached it.
  ASSERT_TRUE(WaitUntil([&] { return BlockedInOpen(run.pid()); }, 10000, 1));
  run.Signal(SIGINT);
  const BinaryResult result = run.Wait();
  // 130 is 128 + 2, the number of SIGINT; the message shows that the program noticed the signal
  // and reported it before ending.
  EXPECT_EQ(result.status, 130);
  EXPECT_EQ(result.err, "vespholo: interrupted by SIGINT\n");
}

TEST_F(FileSafetyTest, SetupRefusesAConfigurationLinkPlantedInASharedDirectory) {
  if (!Root()) {
    GTEST_SKIP() << "needs root to plant links as another user";
  }
  if (!TmuxSession::Available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  MakeSharedDir("tmp");
  dir_.Write("precious", kPrecious);
  Link("../precious", "tmp/vespholo.cfg", kNobody);
  TmuxSession::Options options;
  // Setup runs inside the shared directory, so the vespholo.cfg it is about to write is the
  // planted link.
  options.cwd = dir_ / "tmp";
  TmuxSession tmux(ProgramCommand(VESPHOLO_BINARY_PATH) + " setup", options);
  // Each screen is awaited before keys are sent, so that none arrive too early. The texts must
  // match the program's screens letter for letter, spelling included.
  ASSERT_TRUE(tmux.WaitFor("BEGIN INSTALATION PROCEDURE")) << tmux.Capture();
  tmux.SendKeys({"Down", "Enter"});
  ASSERT_TRUE(tmux.WaitFor("Enter Path To Your Hellox.bbs FILE")) << tmux.Capture();
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("NOW I NEED THE NAME OF YOUR BBS SYSTEM")) << tmux.Capture();
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("I need the path to your activity log:")) << tmux.Capture();
  tmux.SendKeys({"Enter"});
  EXPECT_EQ(tmux.WaitForExit(10000), 1);
  // The program has already ended here, so the refusal must still be readable on the terminal
  // after the setup screens are gone.
  ASSERT_TRUE(tmux.WaitFor("it is not followed")) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("cannot write configuration file"), std::string::npos)
      << tmux.Capture();
  EXPECT_EQ(ReadFile(dir_ / "precious"), kPrecious);
}

}  // namespace
}  // namespace vh::testing
