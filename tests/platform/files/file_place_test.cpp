// Following a path to the file it names, link by link, for reads and writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/place/file_place.h"
#include "support/temp_dir.h"

namespace vh::files {
namespace {

namespace fs = std::filesystem;

// Two different uids, neither of them root's, so that a case can give the link and its directory
// different owners. No account is needed: root may chown to a bare number.
constexpr uid_t kNobody = 65534;
constexpr uid_t kSomeoneElse = 65533;

// The working directory is process-wide, so each test enters its own temporary directory and
// leaves it again. Tests may therefore use plain relative paths.
class FilePlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chdir(dir_.c_str()), 0);  // relative paths, as a configuration has them
  }
  // TearDown runs before the members are destroyed, so the process is out of the directory by the
  // time temp_ goes.
  void TearDown() override { EXPECT_EQ(chdir("/"), 0); }
  static void Spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The directory and the entry the place names, as a path.
  static std::string PlaceText(const FilePlace& place) {
    // The kernel's own name for the open directory has no links in it, so it shows where the
    // lookup ended and not how the path was spelled.
    return fs::read_symlink("/proc/self/fd/" + std::to_string(place.dir.get())).string() + "/" +
           place.name;
  }

  vh::testing::TempDir temp_;
  // Initialised from temp_, so it must stay declared after it.
  const std::string dir_ = temp_.path();
};

TEST_F(FilePlaceTest, PathsFollowedToTheirEntry) {
  fs::create_directories("disp/sub");
  Spit("disp/HELLO1.BBS", "old");
  fs::create_symlink("disp/HELLO1.BBS", "link.bbs");
  // Links to a name that is not there yet: the place is still found, with exists false, so that a
  // writer can create the file.
  fs::create_symlink("disp/NEW.BBS", "dangling.bbs");
  // The target is read from the link's own directory, so this leads to disp/sub, and
  // "disp/to_sub/.." is disp.
  fs::create_symlink("sub", "disp/to_sub");
  fs::create_symlink(dir_ + "/disp", "absolute");
  const struct {
    std::string path;
    std::string place;  // below dir_
    bool exists;
  } kCases[] = {
      {"disp/HELLO1.BBS", "/disp/HELLO1.BBS", true},
      {"link.bbs", "/disp/HELLO1.BBS", true},
      {"dangling.bbs", "/disp/NEW.BBS", false},
      {"./disp/./NEW.BBS", "/disp/NEW.BBS", false},
      // ".." after a link is the parent of where the link led, as the kernel has it.
      {"disp/to_sub/../HELLO1.BBS", "/disp/HELLO1.BBS", true},
      {"absolute/HELLO1.BBS", "/disp/HELLO1.BBS", true},
      {dir_ + "/link.bbs", "/disp/HELLO1.BBS", true},
  };
  for (const auto& c : kCases) {
    const FilePlaceResult result = LocateFile(c.path);
    // Must be an ASSERT: the next lines dereference result.place.
    ASSERT_TRUE(result.place) << c.path << ": " << std::strerror(result.error) << result.refusal;
    // PlaceText gives a path free of links, so dir_ needs canonical() too, in case the temporary
    // directory is itself reached through a link.
    EXPECT_EQ(PlaceText(*result.place), fs::canonical(dir_).string() + c.place) << c.path;
    EXPECT_EQ(result.place->exists, c.exists) << c.path;
  }
}

TEST_F(FilePlaceTest, PathsThatLeadNowhereSayWhy) {
  Spit("file", "x");
  fs::create_directory("adir");
  // The two links name each other, so following either never reaches a file; the lookup has to
  // give up with ELOOP.
  fs::create_symlink("loop_b", "loop_a");
  fs::create_symlink("loop_a", "loop_b");
  fs::create_symlink("adir", "dir_link");
  // The last name must be able to be a file. A trailing slash, "." or ".." asks for a directory
  // and gives EISDIR, even for "new/", where nothing exists. A missing directory on the way is
  // ENOENT, but a missing last name alone is no error, as the test above shows.
  const struct {
    std::string path;
    int error;
  } kCases[] = {
      {"", ENOENT},
      {"missing/HELLO1.BBS", ENOENT},
      {"file/HELLO1.BBS", ENOTDIR},
      {"adir", EISDIR},
      {"dir_link", EISDIR},
      {"adir/", EISDIR},
      {"new/", EISDIR},
      {".", EISDIR},
      {"adir/..", EISDIR},
      {"loop_a", ELOOP},
  };
  for (const auto& c : kCases) {
    const FilePlaceResult result = LocateFile(c.path);
    EXPECT_FALSE(result.place) << c.path;
    EXPECT_EQ(result.error, c.error) << c.path << ": " << std::strerror(result.error);
  }
}

// The text of such a link is no path that can be opened by name, so the place carries the object
// itself and its stat data in place of a directory entry.
TEST_F(FilePlaceTest, ProcessDescriptorLinkToAPipeIsTheObjectItself) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const FilePlaceResult result = LocateFile("/dev/fd/" + std::to_string(ends[1]));
  // Both ends are closed before the first check on the result, since a failing ASSERT returns from
  // the test at once.
  close(ends[0]);
  close(ends[1]);
  ASSERT_TRUE(result.place) << std::strerror(result.error);
  EXPECT_TRUE(result.place->object.valid());
  EXPECT_TRUE(S_ISFIFO(result.place->info.st_mode));
}

// A trace names every directory that decides where a path leads, and
// every link on the way, so that who may change them can be told; what it
// reached is named with no link and no "." or ".." in it.
TEST_F(FilePlaceTest, TraceNamesEveryDirectoryAndLinkThatDecidesThePlace) {
  fs::create_directories("bbs/disp");
  fs::create_directories("www/bbs");
  Spit("bbs/vespholo.cfg", "x");
  fs::create_symlink("../www/bbs", "bbs/web");
  // An absolute target starts the walk again at the root, which is why "/" and "@" appear twice in
  // the steps of cfg_link.
  fs::create_symlink(dir_ + "/bbs/vespholo.cfg", "cfg_link");
  const std::string top = fs::canonical(dir_).string();
  // Going back through ".." adds no step: "bbs/disp/.." lists disp, which decided the way, but not
  // bbs a second time. A relative path still begins at "/", as the directories above the working
  // directory decide it too.
  const struct {
    std::string path;
    bool directory;
    std::string resolved;  // below top
    std::string steps;     // "@" for top; "L" marks a link; those above top but "/" left out
  } kCases[] = {
      {"bbs/vespholo.cfg", false, "/bbs/vespholo.cfg", "/ @ @/bbs"},
      {"bbs/NEW.BBS", false, "/bbs/NEW.BBS", "/ @ @/bbs"},
      {"bbs/web/callers.html", false, "/www/bbs/callers.html",
       "/ @ @/bbs L@/bbs/web @/www @/www/bbs"},
      {"bbs/disp/../web/x", false, "/www/bbs/x", "/ @ @/bbs @/bbs/disp L@/bbs/web @/www @/www/bbs"},
      {"cfg_link", false, "/bbs/vespholo.cfg", "/ @ L@/cfg_link / @ @/bbs"},
      {"bbs/web", true, "/www/bbs", "/ @ @/bbs L@/bbs/web @/www @/www/bbs"},
      {"bbs/disp/..", true, "/bbs", "/ @ @/bbs @/bbs/disp"},
  };
  for (const auto& c : kCases) {
    PathTrace trace;
    int error = 0;
    if (c.directory) {
      error = TraceDirectory(c.path, trace);
    } else {
      // LocateFile returns a result and TraceDirectory an errno; 0 or -1 lets one ASSERT serve
      // both.
      error = LocateFile(c.path, trace).place ? 0 : -1;
    }
    ASSERT_EQ(error, 0) << c.path;
    EXPECT_EQ(trace.resolved, top + c.resolved) << c.path;
    std::string steps;
    for (const WalkStep& step : trace.steps) {
      std::string shown = step.path;
      // True only when top is found at position 0. With top "/tmp/t", "/tmp/t/bbs" is shown as
      // "@/bbs" and "/tmp/t" itself as "@".
      if (shown.rfind(top, 0) == 0) {
        shown = "@" + shown.substr(top.size());
      } else if (shown != "/") {
        continue;  // above the test's directory
      }
      steps += (steps.empty() ? "" : " ") + std::string(step.link ? "L" : "") + shown;
    }
    EXPECT_EQ(steps, c.steps) << c.path;
  }
  // TraceDirectory needs a directory that exists: a file as the last name is ENOTDIR, and a
  // missing one is ENOENT, where LocateFile would accept it.
  PathTrace trace;
  EXPECT_EQ(TraceDirectory("bbs/vespholo.cfg", trace), ENOTDIR);
  EXPECT_EQ(TraceDirectory("bbs/none", trace), ENOENT);
}

// In a directory both sticky and world-writable, a link is followed only if it belongs to the user
// following it or to the directory's owner. The test runs as root, so owner 0 stands for "this
// user".
TEST_F(FilePlaceTest, LinksInStickyWorldWritableDirectoriesFollowTheKernelsRule) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to give links and directories to other users";
  }
  Spit("target", "x");
  const struct {
    std::string what;
    mode_t dir_mode;
    uid_t dir_owner;
    uid_t link_owner;
    bool followed;
  } kCases[] = {
      {"another user's link in a shared directory", 01777, 0, kNobody, false},
      {"a link of neither this user nor the directory's owner", 01777, kNobody, kSomeoneElse,
       false},
      {"this user's own link", 01777, kNobody, 0, true},
      {"the directory owner's link", 01777, kNobody, kNobody, true},
      {"sticky, not world-writable", 01770, 0, kNobody, true},
      {"world-writable, not sticky", 0777, 0, kNobody, true},
  };
  int n = 0;
  for (const auto& c : kCases) {
    const std::string shared = "shared" + std::to_string(++n);
    ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
    const std::string link = shared + "/HELLO1.BBS";
    ASSERT_EQ(symlink("../target", link.c_str()), 0);
    // lchown changes the link itself; chown would follow it and change target.
    ASSERT_EQ(lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    ASSERT_EQ(chown(shared.c_str(), c.dir_owner, c.dir_owner), 0);
    // The mode is set here and not by mkdir, whose mode is cut by the umask: 01777 under 022 would
    // become 01755 and no longer be world-writable.
    ASSERT_EQ(chmod(shared.c_str(), c.dir_mode), 0);
    // The link as the file, as a directory on the way, and as a later hop.
    const std::string through = shared + "_through";
    // Leads from the shared directory back to itself, so "shared1/up/HELLO1.BBS" crosses a link on
    // the way before it reaches the link at the end.
    ASSERT_EQ(symlink(("../" + shared).c_str(), (shared + "/up").c_str()), 0);
    ASSERT_EQ(lchown((shared + "/up").c_str(), c.link_owner, c.link_owner), 0);
    // This link is root's own and may be followed; the hop after it, the link inside the shared
    // directory, is the one under test.
    ASSERT_EQ(symlink(link.c_str(), through.c_str()), 0);
    for (const std::string& path : {link, shared + "/up/HELLO1.BBS", through}) {
      const FilePlaceResult result = LocateFile(path);
      EXPECT_EQ(result.place.has_value(), c.followed) << c.what << ": " << path;
      if (c.followed) {
        continue;
      }
      // The refusal names the link that stopped the walk, not the path asked for: "up" is met
      // before HELLO1.BBS, and "through" is passed.
      const std::string named = path == link || path == through ? link : shared + "/up";
      EXPECT_EQ(result.refusal,
                "the symbolic link \"" + named +
                    "\" sits in a sticky, world-writable directory and belongs to uid " +
                    std::to_string(c.link_owner) +
                    ", neither this user nor the directory's owner; it is not followed")
          << c.what << ": " << path;
    }
  }
}

}  // namespace
}  // namespace vh::files
