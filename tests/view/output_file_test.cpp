// vespholo-view's -o on a shared machine, run as the built binary: devices
// and FIFOs are written into, other files that are no regular file are
// refused, the display file is never its own output, planted links are not
// followed, and Ctrl-C while a FIFO is being opened is an interruption.
#include <fcntl.h>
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
#include "support/target_program.h"
#include "support/wait_until.h"

namespace vh::testing {
namespace {

constexpr uid_t kNobody = 65534;
// The viewer in a shell command line.
const std::string kView = ProgramCommand(VESPHOLO_VIEW_BINARY_PATH);

// The viewer runs in `dir`, so the tests can give bare file names, and its messages repeat them as
// given.
BinaryResult RunView(const std::vector<std::string>& args, const std::string& dir) {
  return RunBinary(VESPHOLO_VIEW_BINARY_PATH, args, dir);
}

// Uses lstat, so a symbolic link is seen as a link and not as its target. A path that cannot be
// examined gives 0, which matches no file type.
mode_t TypeOf(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// Each test gets its own directory with a copy of the sample bulletin, and the text the viewer
// makes of it as the yardstick for the other ways of writing it.
class ViewOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_ = dir_.Write("HELLO1.BBS", ReadFile(TestDataDir() + "/sample_bulletin.bbs"));
    const BinaryResult text = RunView({"--text", "HELLO1.BBS"}, dir_.path());
    // A fatal failure here keeps the test body from running, so no test compares against an empty
    // text_.
    ASSERT_EQ(text.status, 0) << text.err;
    text_ = text.out;
  }

  TempDir dir_;
  std::string input_;
  std::string text_;  // what --text writes to standard output
};

TEST_F(ViewOutputTest, DevicesAndFifosAreWrittenIntoOtherSpecialFilesRefused) {
  // Standard output on a pipe, named as a file.
  const BinaryResult piped =
      RunBinary("/bin/sh", {"-c", kView + " --text -o /dev/stdout HELLO1.BBS | cat"}, dir_.path());
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, text_);

  // A named pipe with a reader: the bytes go through it, and it stays a
  // pipe. The reader is this test, which reads once the viewer has ended:
  // the text fits in the pipe's buffer.
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0644), 0);
  ASSERT_LT(text_.size(), 65536u);
  const int reader = open((dir_ / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const BinaryResult fifo = RunView({"--text", "-o", "pipe", "HELLO1.BBS"}, dir_.path());
  EXPECT_EQ(fifo.status, 0) << fifo.err;
  std::string through;
  char block[4096];
  for (ssize_t count; (count = read(reader, block, sizeof block)) > 0;) {
    through.append(block, static_cast<std::size_t>(count));
  }
  close(reader);
  EXPECT_EQ(through, text_);
  EXPECT_EQ(TypeOf(dir_ / "pipe"), static_cast<mode_t>(S_IFIFO));

  if (geteuid() == 0 && mknod((dir_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    const BinaryResult device = RunView({"--html", "-o", "null", "HELLO1.BBS"}, dir_.path());
    EXPECT_EQ(device.status, 0) << device.err;
    EXPECT_EQ(TypeOf(dir_ / "null"), static_cast<mode_t>(S_IFCHR)) << "the device was replaced";
  }

  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string sock_path = dir_ / "sock";
  ASSERT_LT(sock_path.size(), sizeof address.sun_path);
  sock_path.copy(address.sun_path, sock_path.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(sock);
  const BinaryResult socket_out = RunView({"--text", "-o", "sock", "HELLO1.BBS"}, dir_.path());
  EXPECT_EQ(socket_out.status, 1);
  EXPECT_EQ(
      socket_out.err,
      "vespholo-view: cannot write output file \"sock\": it is a socket, not a regular file\n");
  EXPECT_EQ(TypeOf(dir_ / "sock"), static_cast<mode_t>(S_IFSOCK));
}

TEST_F(ViewOutputTest, OutputNamingTheDisplayFileOrNothingIsRefused) {
  ASSERT_EQ(symlink("HELLO1.BBS", (dir_ / "link.bbs").c_str()), 0);
  ASSERT_EQ(link(input_.c_str(), (dir_ / "same.bbs").c_str()), 0);
  const std::string before = ReadFile(input_);
  for (const std::string output : {"HELLO1.BBS", "./HELLO1.BBS", "link.bbs", "same.bbs"}) {
    const BinaryResult result = RunView({"--ansi", "-o", output, "HELLO1.BBS"}, dir_.path());
    EXPECT_EQ(result.status, 1) << output;
    EXPECT_EQ(result.err, "vespholo-view: the output file \"" + output +
                              "\" is the display file being read; give the output a file of its "
                              "own\n");
    EXPECT_EQ(ReadFile(input_), before) << output;
    // The same file as standard input.
    const BinaryResult piped =
        RunBinary("/bin/sh", {"-c", kView + " --text -o \"$OUT\" - < HELLO1.BBS"}, dir_.path(),
                  {{"OUT", output}});
    EXPECT_EQ(piped.status, 1) << "- < HELLO1.BBS -o " << output;
    EXPECT_EQ(piped.err, result.err) << "- < HELLO1.BBS -o " << output;
    EXPECT_EQ(ReadFile(input_), before) << output;
  }
  // Standard input from a pipe is no file an output can replace.
  const BinaryResult through_pipe = RunBinary(
      "/bin/sh", {"-c", "cat HELLO1.BBS | " + kView + " --text -o HELLO1.TXT -"}, dir_.path());
  EXPECT_EQ(through_pipe.status, 0) << through_pipe.err;
  EXPECT_EQ(ReadFile(dir_ / "HELLO1.TXT"), text_);
  const struct {
    std::vector<std::string> args;
    std::string stderr_line;
  } kEmpty[] = {
      {{"--text", "-o", "", "HELLO1.BBS"}, "vespholo-view: -o needs a file name\n"},
      {{"--text", "--output", "", "HELLO1.BBS"}, "vespholo-view: --output needs a file name\n"},
      {{"--text", "--output=", "HELLO1.BBS"}, "vespholo-view: --output needs a file name\n"},
  };
  for (const auto& c : kEmpty) {
    const BinaryResult result = RunView(c.args, dir_.path());
    EXPECT_EQ(result.status, 2) << c.stderr_line;
    EXPECT_EQ(result.err, c.stderr_line + "Try 'vespholo-view --help'.\n");
    EXPECT_EQ(result.out, "") << "written to standard output instead";
  }
}

TEST_F(ViewOutputTest, OutputLinkPlantedInASharedDirectoryIsRefused) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to plant a link as another user";
  }
  const std::string precious = "a file of root's that no page may replace\n";
  dir_.Write("precious", precious);
  ASSERT_EQ(mkdir((dir_ / "www").c_str(), 01777), 0);
  // The umask may have taken write permission away from the mode given to mkdir; chmod sets it
  // whole, as the refusal depends on both the sticky bit and the write bit for others.
  ASSERT_EQ(chmod((dir_ / "www").c_str(), 01777), 0);
  // The target is relative to www, so it leads to the file written above.
  ASSERT_EQ(symlink("../precious", (dir_ / "www/callers.html").c_str()), 0);
  // lchown changes the link itself; chown would follow it and give away "precious", leaving the
  // link as root's own.
  ASSERT_EQ(lchown((dir_ / "www/callers.html").c_str(), kNobody, kNobody), 0);
  const BinaryResult result =
      RunView({"--html", "-o", "www/callers.html", "HELLO1.BBS"}, dir_.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "vespholo-view: cannot write output file \"www/callers.html\": the symbolic link "
            "\"www/callers.html\" sits in a sticky, world-writable directory and belongs to uid "
            "65534, neither this user nor the directory's owner; it is not followed\n");
  EXPECT_EQ(ReadFile(dir_ / "precious"), precious);
  // Neither a page in place of the link nor a temporary file is left behind.
  EXPECT_EQ(ListDir(dir_ / "www"), std::vector<std::string>{"callers.html"});
}

// Covers both places where the viewer can get stuck in open: a FIFO as the display file, which
// waits for a writer, and one as the output, which waits for a reader.
TEST_F(ViewOutputTest, CtrlCWhileOpeningAFifoIsAnInterruption) {
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0644), 0);
  // Each FIFO has no other end: opening it waits until the signal comes.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--text", "pipe"}, {"--text", "-o", "pipe", "HELLO1.BBS"}}) {
    BinaryProcess view(VESPHOLO_VIEW_BINARY_PATH, args, dir_.path());
    // The signal may go out only once the viewer is seen waiting in open; sent sooner, it would
    // interrupt some earlier step and test something else.
    ASSERT_TRUE(WaitUntil([&] { return BlockedInOpen(view.pid()); }, 10000, 1)) << args[1];
    view.Signal(SIGINT);
    const BinaryResult result = view.Wait();
    // 128 + 2, the number of SIGINT, as shells report a command that Ctrl-C ended.
    EXPECT_EQ(result.status, 130) << args[1];
    EXPECT_EQ(result.err, "vespholo-view: interrupted by SIGINT\n") << args[1];
    // The FIFO must survive the first round, since the second one opens it again.
    EXPECT_EQ(TypeOf(dir_ / "pipe"), static_cast<mode_t>(S_IFIFO));
  }
}

}  // namespace
}  // namespace vh::testing
