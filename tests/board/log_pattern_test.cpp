#include "board/log_pattern.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/failure/run_error.h"
#include "support/temp_dir.h"

namespace vh::board {
namespace {

using testing::TempDir;

// Which paths a log path names, relative to the directory.
std::vector<std::string> Found(const TempDir& dir, const std::string& path, bool& pattern) {
  const LogFiles logs = FindActivityLogs(dir / path);
  pattern = logs.pattern;
  std::vector<std::string> names;
  for (const std::string& found : logs.paths) {
    names.push_back(found.substr(dir.path().size() + 1));
  }
  return names;
}

TEST(LogPatternTest, WhatALogPathNames) {
  TempDir dir;
  for (const char* name : {"ACTIVITY.001", "ACTIVITY.9", "ACTIVITY.10", "ACTIVITY.B", "ACTIVITY.b",
                           "ACTIVITY.\xE9", "ACTIVITY.[1]", ".ACTIVITY.002", "odd\\name"}) {
    dir.Write(name, "log");
  }
  ASSERT_EQ(mkdir((dir / "ACTIVITY.DIR").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir / "ACTIVITY.FIFO").c_str(), 0644), 0);
  ASSERT_EQ(symlink("ACTIVITY.001", (dir / "ACTIVITY.LNK").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir / "ACTIVITY.GONE").c_str()), 0);
  ASSERT_EQ(symlink("ACTIVITY.DIR", (dir / "ACTIVITY.DLNK").c_str()), 0);
  struct Case {
    const char* path;
    bool pattern;
    std::vector<std::string> found;
  } const kCases[] = {
      {"ACTIVITY.001", false, {"ACTIVITY.001"}},
      {"MISSING.001", false, {"MISSING.001"}},  // opening it says what is wrong
      {"ACTIVITY.DIR", false, {"ACTIVITY.DIR"}},
      {"ACTIVITY.[1]", false, {"ACTIVITY.[1]"}},  // a file of that very name
      // Sorted by bytes: digits before capitals before small letters
      // before bytes above 7Fh; regular files after links only.
      {"ACTIVITY.*",
       true,
       {"ACTIVITY.001", "ACTIVITY.10", "ACTIVITY.9", "ACTIVITY.B", "ACTIVITY.LNK", "ACTIVITY.[1]",
        "ACTIVITY.b", "ACTIVITY.\xE9"}},
      {"ACTIVITY.?", true, {"ACTIVITY.9", "ACTIVITY.B", "ACTIVITY.b", "ACTIVITY.\xE9"}},
      {"ACTIVITY.[0-9]*", true, {"ACTIVITY.001", "ACTIVITY.10", "ACTIVITY.9"}},
      {"ACTIVITY.[[]*", true, {"ACTIVITY.[1]"}},
      {"odd\\*", true, {"odd\\name"}},                    // a backslash is no escape
      {"ACTIVITY.{001,9}", false, {"ACTIVITY.{001,9}"}},  // no braces, no wildcard
      {"ACTIVITY.9{,}*", true, {}},
      {"NODE*/ACTIVITY.*", true, {}},
      {"*.002", true, {}},  // a leading dot is matched only by a dot
  };
  for (const auto& c : kCases) {
    bool pattern = false;
    EXPECT_EQ(Found(dir, c.path, pattern), c.found) << c.path;
    EXPECT_EQ(pattern, c.pattern) << c.path;
  }
}

TEST(LogPatternTest, NoMatchIsTheErrorOfAMissingLog) {
  try {
    ThrowNoLogMatches("C:\\WC30\\ACTIVITY.*");
    FAIL();
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::kFileNotFound);
    EXPECT_STREQ(error.what(),
                 "cannot open activity log \"C:\\WC30\\ACTIVITY.*\": No such file or directory "
                 "(this looks like a DOS path; give the Linux path of the file)");
  }
}

}  // namespace
}  // namespace vh::board
