#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <new>
#include <string>

#include "platform/failure/run_error.h"
#include "platform/system/clock.h"
#include "platform/system/guarded_main.h"
#include "platform/system/process.h"
#include "platform/system/run_outcome.h"
#include "support/target_program.h"
#include "support/temp_dir.h"

namespace vh::system {
namespace {

using vh::testing::TempDir;

TEST(DateTextTest, TwoDigitsEach) {
  EXPECT_EQ(DateText(Date{1993, 12, 3}), "12/03/93");
  EXPECT_EQ(DateText(Date{2000, 1, 31}), "01/31/00");
  EXPECT_EQ(DateText(Date{2026, 7, 9}), "07/09/26");
}

// Sets TZ for the life of the object, then puts back what it was.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* zone) {
    // The value is copied before setenv, which may make getenv's pointer invalid.
    if (const char* old = getenv("TZ"); old != nullptr) {
      old_ = old;
    }
    setenv("TZ", zone, 1);
    // The C library must read TZ again here; localtime_r by itself need not notice a change.
    tzset();
  }
  ~ZoneForTest() {
    if (old_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", old_.c_str(), 1);
    }
    tzset();
  }
  // A copy would put TZ back a second time, when its own life ends.
  ZoneForTest(const ZoneForTest&) = delete;
  ZoneForTest& operator=(const ZoneForTest&) = delete;

 private:
  std::string old_;
};

TEST(SystemClockTest, EachNewSecondIsTurnedIntoTheLocalDate) {
  constexpr std::time_t kLastSecondOfDecember3 = 754963199;  // 1993-12-03 23:59:59 UTC
  // One clock answers these in order, so a date wrongly kept from an earlier question would show.
  // The EST5 case is 00:00:01 UTC on December 4, which is 19:00:01 on the 3rd. It asks about a
  // second not asked before, as a change of zone alone is no new second.
  const struct {
    const char* what;
    const char* zone;
    std::time_t now;
    const char* date;
  } kCases[] = {
      {"the first question, at the epoch itself", "UTC0", 0, "01/01/70"},
      {"the same second again", "UTC0", 0, "01/01/70"},
      {"the last second of a day", "UTC0", kLastSecondOfDecember3, "12/03/93"},
      {"the same second again", "UTC0", kLastSecondOfDecember3, "12/03/93"},
      {"the next second is the next day", "UTC0", kLastSecondOfDecember3 + 1, "12/04/93"},
      {"an earlier second again", "UTC0", kLastSecondOfDecember3, "12/03/93"},
      {"in local time: five hours west it is 19:00 of the day before", "EST5",
       kLastSecondOfDecember3 + 2, "12/03/93"},
  };
  std::time_t now = 0;
  // The source reads the variable by reference, so setting now below moves the clock's time.
  const SystemClock clock([&now] { return now; });
  for (const auto& c : kCases) {
    const ZoneForTest zone(c.zone);
    now = c.now;
    EXPECT_EQ(DateText(clock.Today()), c.date) << c.what;
  }
}

TEST(SystemClockTest, WithoutASourceItAsksTheSystemTime) {
  const auto local_date = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, while Date takes the full year and months from
    // 1.
    return DateText(Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday});
  };
  const std::string before = local_date();
  const std::string today = DateText(SystemClock().Today());
  const std::string after = local_date();  // the same, unless midnight came between
  EXPECT_TRUE(today == before || today == after) << today << " " << before << " " << after;
}

// The child's exit code names the step that failed: 2 when the signal was not recorded, 3 for the
// wrong kind or text of error, 4 when nothing was thrown. The first check, with no signal recorded
// yet, must pass quietly.
TEST(SignalTest, RecordedSignalInterruptsAtTheNextCheck) {
  // Runs in a child so the recorded signal does not leak into other tests.
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        ThrowIfInterrupted();
        raise(SIGTERM);
        if (PendingSignal() != SIGTERM) {
          _exit(2);
        }
        try {
          ThrowIfInterrupted();
        } catch (const RunError& e) {
          _exit(e.kind() == ErrorKind::kInterrupted &&
                        std::string(e.what()) == "interrupted by signal 15"
                    ? 0
                    : 3);
        }
        _exit(4);
      },
      ::testing::ExitedWithCode(0), "");
}

// SIGHUP has to be ignored before the handlers go in, as nohup does it. Exit code 2 means the
// hangup was recorded, 3 that SIGTERM was not.
TEST(SignalTest, SignalIgnoredFromTheStartStaysIgnored) {
  // Under nohup a hangup must not stop the run; SIGTERM, not ignored, is caught.
  EXPECT_EXIT(
      {
        signal(SIGHUP, SIG_IGN);
        InstallSignalHandlers();
        raise(SIGHUP);
        if (PendingSignal() != 0) {
          _exit(2);
        }
        raise(SIGTERM);
        _exit(PendingSignal() == SIGTERM ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(RunShellTest, StartsTheShellAndReportsOneThatCannotStart) {
  if (vh::testing::Emulated()) {
    GTEST_SKIP() << vh::testing::kSpawnFailureUnseenUnderEmulation;
  }
  TempDir dir;
  const std::string script =
      dir.Write("shell", "#!/bin/sh\necho ran > \"$(dirname \"$0\")/ran\"\n");
  chmod(script.c_str(), 0755);
  const char* old = getenv("SHELL");
  const std::string saved = old ? old : "";
  setenv("SHELL", script.c_str(), 1);
  RunShell();
  EXPECT_EQ(vh::testing::ReadFile(dir / "ran"), "ran\n");

  setenv("SHELL", (dir / "none").c_str(), 1);
  try {
    RunShell();
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kCannotAccess);
    EXPECT_EQ(std::string(e.what()),
              "cannot start the shell \"" + (dir / "none") + "\": No such file or directory");
  }
  if (old) {
    setenv("SHELL", saved.c_str(), 1);
  } else {
    unsetenv("SHELL");
  }
}

TEST(ProgramDirectoryTest, IsWhereTheRunningProgramIs) {
  const std::optional<std::string> dir = ProgramDirectory();
  ASSERT_TRUE(dir);
  EXPECT_TRUE(std::filesystem::is_regular_file(*dir + "/system_test")) << *dir;
}

// Whatever a program's main part fails with ends the one way every run
// ends: its line on stderr and its status.
TEST(GuardedMainTest, EveryFailureEndsAsAFailedRun) {
  struct Case {
    const char* name;
    std::function<int()> main_part;
    int status;
    const char* stderr_pattern;  // the whole of stderr
  };
  const Case kCases[] = {
      {"a status given back", [] { return 3; }, 3, "^$"},
      {"a RunError, made printable",
       []() -> int { throw RunError(ErrorKind::kIoFailed, "cannot read \"a\x1b[2J\""); }, 1,
       "^prog: cannot read \"a\\\\x1B\\[2J\"\n$"},
      {"memory run out", []() -> int { throw std::bad_alloc(); }, 1, "^prog: out of memory\n$"},
      {"the reader gone", []() -> int { throw BrokenPipe{}; }, 128 + SIGPIPE, "^$"},
      {"an interruption",
       []() -> int {
         InstallSignalHandlers();
         raise(SIGTERM);
         ThrowIfInterrupted();
         return 0;
       },
       128 + SIGTERM, "^prog: interrupted by SIGTERM\n$"},
      {"no exception", []() -> int { throw 7; }, 1, "^prog: stopped by an unknown failure\n$"},
  };
  for (const Case& c : kCases) {
    EXPECT_EXIT(_exit(GuardedMain("prog", c.main_part)), ::testing::ExitedWithCode(c.status),
                c.stderr_pattern)
        << c.name;
  }
}

TEST(PrintOutcomeTest, WarningsComeBeforeTheMessage) {
  EXPECT_EXIT(
      {
        PrintOutcome("prog", {.status = 1,
                              .message = "the run failed",
                              .report = "",
                              .warnings = {"one left out", "two left out"}});
        _exit(0);
      },
      ::testing::ExitedWithCode(0),
      "^prog: one left out\nprog: two left out\nprog: the run failed\n$");
}

}  // namespace
}  // namespace vh::system
