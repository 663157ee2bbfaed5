/*
 * Checks how files are opened, read within bounds, matched by name and replaced. Tests that touch
 * the disk make a temporary directory, fill it with Spit, and judge the outcome by Slurp, ModeOf
 * or the directory's listing. Failures arrive as RunError, and both its kind and its exact text
 * are compared, so a reworded message must be changed here too. For ReplacingWriter the order is
 * construct, write, Commit: until Commit the old file must stay as it was, and afterwards no
 * temporary name may be left, whether the writer committed, failed or was dropped.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure/run_error.h"
#include "platform/files/place/dos_path.h"
#include "platform/files/place/file_identity.h"
#include "platform/files/place/find_any_case.h"
#include "platform/files/reading/bounded_file.h"
#include "platform/files/reading/open_for_reading.h"
#include "platform/files/writing/byte_sink.h"
#include "platform/files/writing/replacing_writer.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace vh::files {
namespace {

namespace fs = std::filesystem;

using vh::testing::TempDir;

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file is there.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the bytes can be read back at once.
void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Follows links, and masks off the file type to leave the permission, set-id and sticky bits. info
// starts zeroed, so a failed stat gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(OpenForReadingTest, ReadsTheFileAndNamesItWhenPastTheEnd) {
  TempDir dir;
  // The last line has no line end and must still count as a line; the third ReadLine is the one
  // that fails.
  Spit(dir / "log", "one\r\ntwo");
  auto reader = OpenForReading(dir / "log", "activity log");
  EXPECT_EQ(reader->ReadLine(), "one");
  EXPECT_EQ(reader->ReadLine(), "two");
  try {
    reader->ReadLine();
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kReadPastEnd);
    EXPECT_EQ(std::string(e.what()), "read past the end of activity log \"" + (dir / "log") + "\"");
  }
}

TEST(OpenForReadingTest, FailuresNameRolePathAndReason) {
  TempDir dir;
  fs::create_directory(dir / "sub");
  struct Case {
    std::string path;
    ErrorKind kind;
    std::string cause;
  };
  // A path where nothing exists is kFileNotFound; one that exists but cannot be read as a file is
  // kCannotAccess. On Linux a DOS path is just one odd relative name, so the open fails as for a
  // missing file, and the hint is added to that reason.
  const Case kCases[] = {
      {"", ErrorKind::kFileNotFound, "cannot open configuration file \"\": no file name given"},
      {dir / "missing.cfg", ErrorKind::kFileNotFound,
       "cannot open configuration file \"" + (dir / "missing.cfg") +
           "\": No such file or directory"},
      {dir / "sub", ErrorKind::kCannotAccess,
       "cannot open configuration file \"" + (dir / "sub") + "\": Is a directory"},
      {"C:\\WC30\\ACTIVITY.001", ErrorKind::kFileNotFound,
       "cannot open configuration file \"C:\\WC30\\ACTIVITY.001\": No such file or directory "
       "(this looks like a DOS path; give the Linux path of the file)"},
      {"c:vespholo.cfg", ErrorKind::kFileNotFound,
       "cannot open configuration file \"c:vespholo.cfg\": No such file or directory "
       "(this looks like a DOS path; give the Linux path of the file)"},
  };
  for (const Case& c : kCases) {
    try {
      OpenForReading(c.path, "configuration file");
      // ADD_FAILURE, unlike FAIL, does not return, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.path;
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.path;
      EXPECT_EQ(std::string(e.what()), c.cause);
    }
  }
}

TEST(OpenForReadingTest, UnreadableFileCannotBeAccessed) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "root reads every file";
  }
  TempDir dir;
  Spit(dir / "secret", "x");
  // Mode 0 denies even the owner. The file can still be deleted, since that takes rights on the
  // directory and not on the file.
  chmod((dir / "secret").c_str(), 0);
  try {
    OpenForReading(dir / "secret", "hide list");
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kCannotAccess);
  }
}

// A small file is read whole within its bounds; one past them, and
// anything but a regular file, is refused before its bytes are taken in.
TEST(ReadBoundedFileTest, WholeWithinTheBoundsRefusedPastThem) {
  TempDir dir;
  const FileBounds bounds = {.most_bytes = 64, .longest_line = 10};
  // Four lines of exactly 10 bytes, 44 bytes in all, so both bounds are met. Line ends do not
  // count towards a line, and a lone CR ends one too: otherwise the last line would be 21 bytes
  // and be refused.
  Spit(dir / "fits", "0123456789\r\n0123456789\n0123456789\r0123456789");
  EXPECT_EQ(ReadBoundedFile(dir / "fits", "configuration file", bounds),
            "0123456789\r\n0123456789\n0123456789\r0123456789");
  Spit(dir / "line", "short\r\nshort\r\n0123456789A\r\n");
  // One byte past the bound. Its single line is too long as well, but the size is what gets
  // reported.
  Spit(dir / "big", std::string(65, 'x'));
  Spit(dir / "sparse", "");
  // Extends the file without writing data: it has a size of 200 MB but takes up next to no disk.
  ASSERT_EQ(truncate((dir / "sparse").c_str(), 200LL << 20), 0);
  // A plain open for reading would wait here for a writer that never comes, so a reader that did
  // not guard against it would hang the test.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Reading /dev/zero never reaches an end. The link is followed, and the message tells the type
  // of what it leads to.
  ASSERT_EQ(symlink("/dev/zero", (dir / "zero").c_str()), 0);
  // A size known beforehand is given in the message. /proc/self/maps reports 0 bytes, so the bound
  // is found broken only while reading, and the message can say no more than "more than 64 bytes".
  const struct {
    std::string path;
    std::string cause;
  } kCases[] = {
      {dir / "line", "configuration file \"" + (dir / "line") +
                         "\" has a line of 11 bytes (line 3); a line of a configuration file is "
                         "at most 10 bytes"},
      {dir / "big", "configuration file \"" + (dir / "big") +
                        "\" is 65 bytes; a configuration file is at most 64 bytes"},
      {dir / "sparse", "configuration file \"" + (dir / "sparse") +
                           "\" is 200 MB; a configuration file is at most 64 bytes"},
      // A file that says it is empty and grows as it is read.
      {"/proc/self/maps",
       "configuration file \"/proc/self/maps\" is more than 64 bytes; a configuration file is at "
       "most 64 bytes"},
      {dir / "fifo", "cannot open configuration file \"" + (dir / "fifo") +
                         "\": it is a FIFO, not a regular file"},
      {dir / "zero", "cannot open configuration file \"" + (dir / "zero") +
                         "\": it is a character device, not a regular file"},
  };
  for (const auto& c : kCases) {
    try {
      ReadBoundedFile(c.path, "configuration file", bounds);
      ADD_FAILURE() << c.path << ": no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kCannotAccess) << c.path;
      EXPECT_EQ(std::string(e.what()), c.cause);
    }
  }
}

// Rounding up keeps a size just past a bound from reading like the bound: 65537 is 64 KB and one
// byte, shown as 65 KB. Below 1024 the count is exact, and GB is the largest unit, so 5 << 40 is
// 5120 GB.
TEST(ReadBoundedFileTest, SizesAreRoundedUpToTheirUnit) {
  const struct {
    unsigned long long bytes;
    const char* text;
  } kCases[] = {
      {0, "0 bytes"},
      {1, "1 byte"},
      {1023, "1023 bytes"},
      {1024, "1 KB"},
      {65536, "64 KB"},
      {65537, "65 KB"},
      {1ULL << 20, "1 MB"},
      {200ULL << 20, "200 MB"},
      {(1ULL << 30) + 1, "2 GB"},
      {5ULL << 40, "5120 GB"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
  }
}

TEST(DosPathHintTest, DriveLetterWithColonOrAnyBackslash) {
  struct Case {
    const char* path;
    bool hinted;
  };
  // The drive letter must be a letter and come first: "1:x" and "./c:x" give no hint, while "1:\\"
  // gets one for its backslash. A backslash is legal in a Linux name, so the hint is a guess about
  // the path and not proof.
  static constexpr Case kCases[] = {
      {"C:\\WC30\\ACTIVITY.001", true},
      {"c:hello1.bbs", true},
      {"z:", true},
      {"DISP\\HELLO1.BBS", true},
      {"/srv/bbs/a\\b", true},
      {"/srv/bbs/activity.001", false},
      {"1:\\", true},
      {"1:x", false},
      {"C", false},
      {":C", false},
      {"", false},
      {"./c:x", false},
  };
  for (const Case& c : kCases) {
    const std::optional<std::string_view> hint = DosPathHint(c.path);
    EXPECT_EQ(hint.has_value(), c.hinted) << c.path;
    if (hint) {
      EXPECT_EQ(*hint, "looks like a DOS path; give the Linux path of the file") << c.path;
    }
  }
}

TEST(IdentifyFileTest, TwoPathsOfOneFile) {
  TempDir dir;
  Spit(dir / "a", "x");
  // The same bytes as in a: identity is about the file, not its content.
  Spit(dir / "b", "x");
  fs::create_symlink(dir / "a", dir / "link");
  ASSERT_TRUE(IdentifyFile(dir / "a").has_value());
  EXPECT_TRUE(SameFile(IdentifyFile(dir / "a"), IdentifyFile(dir / "link")));
  EXPECT_FALSE(SameFile(IdentifyFile(dir / "a"), IdentifyFile(dir / "b")));
  // open follows the link, so the descriptor is on a itself.
  const int fd = ::open((dir / "link").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(SameFile(IdentifyOpenFile(fd), IdentifyFile(dir / "a")));
  ::close(fd);
  // Two files that are not there are not one file.
  EXPECT_FALSE(IdentifyFile(dir / "none").has_value());
  // Two empty optionals are equal under ==, so SameFile cannot rest on that comparison alone; two
  // missing log files would pass for one.
  EXPECT_FALSE(SameFile(IdentifyFile(dir / "none"), IdentifyFile(dir / "none")));
}

TEST(ReplacingWriterTest, CommitReplacesAndLeavesNoTemporaryFile) {
  TempDir dir;
  Spit(dir / "HELLO1.BBS", "old");
  {
    ReplacingWriter writer(dir / "HELLO1.BBS", "bulletin");
    writer.WriteLine("@0F@first");
    // Write adds no line end, unlike WriteLine.
    writer.Write(std::string(200000, 'x'));  // several flushed blocks
    EXPECT_EQ(Slurp(dir / "HELLO1.BBS"), "old") << "replaced before Commit";
    writer.Commit();
  }
  EXPECT_EQ(Slurp(dir / "HELLO1.BBS"), "@0F@first\r\n" + std::string(200000, 'x'));
  EXPECT_EQ(vh::testing::ListDir(dir.path()), std::vector<std::string>{"HELLO1.BBS"});
}

TEST(ReplacingWriterTest, WithoutCommitTheOldFileStays) {
  // The temporary file may have no name at all or a hidden one beside the target. Both forms must
  // leave the same result.
  for (const bool unnamed : {true, false}) {
    TempDir dir;
    Spit(dir / "HELLO1.BBS", "old");
    {
      ReplacingWriter writer(dir / "HELLO1.BBS", "bulletin", {.unnamed_temporary = unnamed});
      writer.Write(std::string(100000, 'y'));
      // The checks below differ by form, so first make sure the writer works in the one asked for.
      EXPECT_EQ(writer.unnamed_temporary(), unnamed);
      if (unnamed) {
        EXPECT_EQ(vh::testing::ListDir(dir.path()), std::vector<std::string>{"HELLO1.BBS"})
            << "a name while writing";
      } else {
        // A named temporary sits in the target's own directory, where a rename can put it in
        // place.
        EXPECT_TRUE(fs::exists(dir / writer.temp_name()));
      }
    }
    // The writer was destroyed without Commit, which must discard its 100000 bytes and its
    // temporary name.
    EXPECT_EQ(Slurp(dir / "HELLO1.BBS"), "old");
    EXPECT_EQ(vh::testing::ListDir(dir.path()), std::vector<std::string>{"HELLO1.BBS"});
  }
}

TEST(ReplacingWriterTest, PermissionBitsKeptOrTakenFromUmask) {
  TempDir dir;
  Spit(dir / "old.bbs", "old");
  chmod((dir / "old.bbs").c_str(), 0640);
  ReplacingWriter old_file(dir / "old.bbs", "bulletin");
  // Nothing is written, since only the mode matters here: 0640 must carry over from the old file.
  old_file.Commit();
  EXPECT_EQ(ModeOf(dir / "old.bbs"), 0640u);

  // A new file has no old mode to keep, so it gets 0666 less the umask: 0666 & ~027 is 0640. The
  // umask is process-wide, so the saved one is put back for later tests.
  const mode_t saved = umask(027);
  ReplacingWriter new_file(dir / "new.bbs", "bulletin");
  new_file.WriteLine("x");
  new_file.Commit();
  umask(saved);
  EXPECT_EQ(ModeOf(dir / "new.bbs"), 0640u);
  EXPECT_EQ(Slurp(dir / "new.bbs"), "x\r\n");
}

TEST(ReplacingWriterTest, SymlinkTargetReplacedLinkKept) {
  TempDir dir;
  fs::create_directory(dir / "disp");
  Spit(dir / "disp/HELLO1.BBS", "old");
  fs::create_symlink("disp/HELLO1.BBS", dir / "link.bbs");
  // The link's target does not exist, so the writer has to create disp/NEW.BBS rather than put a
  // file where the link is.
  fs::create_symlink("disp/NEW.BBS", dir / "dangling.bbs");
  for (const char* link : {"link.bbs", "dangling.bbs"}) {
    ReplacingWriter writer(dir / link, "bulletin");
    writer.Write("new");
    writer.Commit();
    EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
    EXPECT_EQ(Slurp(dir / link), "new") << link;
  }
  // Read by their own names, which shows that the new bytes went to the targets.
  EXPECT_EQ(Slurp(dir / "disp/HELLO1.BBS"), "new");
  EXPECT_EQ(Slurp(dir / "disp/NEW.BBS"), "new");
}

TEST(ReplacingWriterTest, BadPlacesFailCleanly) {
  TempDir dir;
  Spit(dir / "file", "x");
  fs::create_directory(dir / "adir");
  struct Case {
    std::string path;
    ErrorKind kind;
    std::string reason;
  };
  // For writing, a missing directory is kCannotAccess, not kFileNotFound: the file itself need not
  // exist, but the place for it must.
  const Case kCases[] = {
      {dir / "file/HELLO1.BBS", ErrorKind::kCannotAccess, "Not a directory"},
      {dir / "nodir/HELLO1.BBS", ErrorKind::kCannotAccess, "No such file or directory"},
      {dir / "adir", ErrorKind::kCannotAccess, "Is a directory"},
  };
  for (const Case& c : kCases) {
    try {
      // Construction and Commit are both inside the try, so the test does not fix which of them
      // reports the bad place.
      ReplacingWriter writer(c.path, "bulletin");
      writer.Commit();
      ADD_FAILURE() << "no error for " << c.path;
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.path;
      EXPECT_EQ(std::string(e.what()), "cannot write bulletin \"" + c.path + "\": " + c.reason);
    }
  }
  // The failed writers have left no name behind, neither a target nor a temporary.
  EXPECT_EQ(vh::testing::ListDir(dir.path()), (std::vector<std::string>{"adir", "file"}));
}

TEST(ReplacingWriterTest, FileSizeLimitIsIoFailureAndOldFileStays) {
  TempDir dir;
  Spit(dir / "HELLO1.BBS", "old");
  try {
    // Declared before the writer, so the writer is destroyed first, with the limit still in force.
    // Both are gone when the catch block runs. 300000 bytes against a limit of 100000 must fail by
    // Commit at the latest.
    const vh::testing::FileSizeLimit limit(100000);
    ReplacingWriter writer(dir / "HELLO1.BBS", "bulletin");
    writer.Write(std::string(300000, 'z'));
    writer.Commit();
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kIoFailed);
    EXPECT_EQ(std::string(e.what()),
              "cannot write bulletin \"" + (dir / "HELLO1.BBS") + "\": File too large");
  }
  EXPECT_EQ(Slurp(dir / "HELLO1.BBS"), "old");
  EXPECT_EQ(vh::testing::ListDir(dir.path()), std::vector<std::string>{"HELLO1.BBS"});
}

TEST(ReplacingWriterTest, WriteAfterCommitIsNotOpenForWriting) {
  TempDir dir;
  ReplacingWriter writer(dir / "b", "bulletin");
  // Commit ends the writer's work even with nothing written; a later Write must throw and not lose
  // its bytes silently.
  writer.Commit();
  try {
    writer.Write("x");
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kNotOpenForWriting);
  }
}

TEST(MemorySinkTest, WriteLineAddsCrLf) {
  MemorySink sink;
  sink.WriteLine("a");
  // An empty line is still a line and gives a bare CR LF.
  sink.WriteLine("");
  sink.Commit();
  EXPECT_EQ(sink.bytes(), "a\r\n\r\n");
  EXPECT_TRUE(sink.committed());
}

TEST(FindFileAnyCaseTest, ExactThenAnyCase) {
  TempDir dir;
  // Two names that differ only in case. An exact match wins, though NOSHOW.LST sorts before it;
  // with no exact match the smallest name in byte order is taken, and capitals sort before small
  // letters.
  Spit(dir / "noshow.lst", "x");
  Spit(dir / "NOSHOW.LST", "y");
  Spit(dir / "Help.Hlp", "z");
  EXPECT_EQ(FindFileAnyCase(dir / "", "noshow.lst"), dir / "noshow.lst");
  EXPECT_EQ(FindFileAnyCase(dir / "", "NoShow.Lst"), dir / "NOSHOW.LST");  // smallest name
  EXPECT_EQ(FindFileAnyCase(dir / "", "HELP.HLP"), dir / "Help.Hlp");
  // With no match in any case the name comes back as it was asked for, so a caller can still name
  // the file in an error or create it.
  EXPECT_EQ(FindFileAnyCase(dir / "", "OUTPUT.HLP"), dir / "OUTPUT.HLP");
}

// A board moved from DOS has its names in the case the emulator gave them.
TEST(FindPathInOtherCaseTest, EachNameMatchedIgnoringCaseSpelledAsThePathIs) {
  TempDir dir;
  std::filesystem::create_directories(dir / "LOGS/SUB.DIR");
  // Made before ACTIVITY.001, so that "the first" match below has to come from the order of names
  // and not of creation.
  Spit(dir / "LOGS/ACTIVITY.002", "x");
  Spit(dir / "LOGS/ACTIVITY.001", "x");
  const std::string d = dir.path();
  // A result means that another spelling was found; nullopt means the path is good as it stands or
  // nothing matches. Only the names change: "//" and "./" stay as given. With kWildcards a pattern
  // may also stand for a directory on the way, but the last name must match something other than a
  // directory.
  const struct {
    std::string path;
    PathNames names;
    std::optional<std::string> found;
  } kCases[] = {
      {d + "/logs/activity.001", PathNames::kExact, d + "/LOGS/ACTIVITY.001"},
      {d + "//logs/./Activity.001", PathNames::kExact, d + "//LOGS/./ACTIVITY.001"},
      {d + "/LOGS/ACTIVITY.001", PathNames::kExact, std::nullopt},  // there as it stands
      {d + "/logs/activity.003", PathNames::kExact, std::nullopt},
      {d + "/logs/activity.00?", PathNames::kWildcards, d + "/LOGS/ACTIVITY.001"},  // the first
      {d + "/*/activity.002", PathNames::kWildcards, d + "/LOGS/ACTIVITY.002"},
      {d + "/LOGS/ACTIVITY.00?", PathNames::kWildcards, std::nullopt},  // matches as it stands
      {d + "/logs/*.dir", PathNames::kWildcards, std::nullopt},         // a directory is no log
      {d + "/logs/activity.00?", PathNames::kExact, std::nullopt},      // "?" as it stands
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(FindPathInOtherCase(c.path, c.names), c.found) << c.path;
  }
}

}  // namespace
}  // namespace vh::files
