/*
 * Checks that a scan resumed from a remembered state finds the same calls as a scan of the whole
 * log, and that a state which no longer fits its log, or whose file is refused, gives way to a
 * full read with a stated cause. Scan plays one run: it opens the log through the memory, scans it
 * while the trail is recorded, then remembers. Each Scan makes a LogMemory of its own, so runs
 * share only what lies on disk; a test scans, changes the log or the state, and scans again.
 */
#include "board/log_memory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/failure/run_error.h"
#include "platform/system/clock.h"
#include "support/sample_log.h"
#include "support/temp_dir.h"

namespace vh::board {
namespace {

const system::Date kToday{1993, 12, 3};
const system::Date kTomorrow{1993, 12, 4};

std::string Call(const std::string& name, const std::string& date) {
  return testing::CallRecordText("12:00", name, "TOWN", "2400", date, "", "12:05", "5");
}

// `n` calls of the day before kToday, three lines each. The numbers in the names count towards the
// size: OLD 0 to OLD 9 take 147 bytes each and OLD 10 onwards 148, so Old(30) is 1,470 + 2,960 =
// 4,430 bytes.
std::string Old(int n) {
  std::string log;
  for (int k = 0; k < n; ++k) {
    log += Call("OLD " + std::to_string(k), "12/02/93");
  }
  return log;
}

// A board's log in a directory, and a state home beside it.
class LogMemoryTest : public ::testing::Test {
 public:
  struct Run {
    std::string calls;
    // Empty when the run started from the remembered place.
    std::string why_whole;
    ScanPlace start;
    // Why no state was kept; nullopt when one was.
    std::optional<std::string> not_remembered;
  };

  // One run's scan of the log, as a run of the days by `today` takes it.
  Run Scan(const system::Date& today = kToday, LogLineEnds* line_ends = nullptr) {
    const system::FixedClock clock(today);
    const ScanDays days = ScanDays::Today(clock);
    const LogMemory memory(home(), days);
    RememberedLog opened =
        OpenRememberedLog(&memory, log_path(), LogReading::kMapped, files::FileKinds::kAny);
    if (line_ends != nullptr) {
      *line_ends = opened.log.line_ends;
    }
    Run run;
    // The scan works on a copy, apart from the `days` the memory was made with.
    ScanDays scan_days = days;
    HideList hide = HideList::FromBytes("");
    ScanActivityLog(
        *opened.log.reader, scan_days, hide,
        [&](const CallRecord& call) { run.calls += call.name + ";"; }, {}, &opened.visit.trail);
    // Comes after the scan, which is what fills the visit's trail.
    run.not_remembered = memory.Remember(opened.visit, opened.log);
    run.why_whole = opened.visit.why_whole;
    run.start = opened.log.start;
    return run;
  }

  // What a run that remembers nothing finds.
  std::string Whole(const system::Date& today = kToday) {
    const system::FixedClock clock(today);
    // Opened without a LogMemory and scanned without a trail, so this neither uses a state nor
    // leaves one for the next Scan.
    ActivityLog log = OpenActivityLog(log_path());
    ScanDays days = ScanDays::Today(clock);
    HideList hide = HideList::FromBytes("");
    std::string calls;
    ScanActivityLog(*log.reader, days, hide,
                    [&](const CallRecord& call) { calls += call.name + ";"; });
    return calls;
  }

  std::optional<StateHome> home() const {
    return StateHome{.dir = board_dir / "state", .whence = "a test"};
  }
  std::string log_path() const { return board_dir / "ACTIVITY.001"; }
  std::string state_path() const { return board_dir / "state/" + StateFileName(log_path()); }
  void Write(const std::string& bytes) const { board_dir.Write("ACTIVITY.001", bytes); }
  // Adds to the same file and leaves its earlier bytes alone, as a board logging a call does;
  // binary mode keeps the line ends as given.
  void Append(const std::string& bytes) const {
    std::FILE* file = std::fopen(log_path().c_str(), "ab");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }

  // GoogleTest makes a new fixture for each test, so a test begins without a state, but the cases
  // looped over inside one test share this directory.
  testing::TempDir board_dir;
};

// The run after a call starts where today began, and finds what a run of
// the whole log finds; what the log went through since says whether the
// next run may.
TEST_F(LogMemoryTest, ARunStartsWhereTodayBeganOnlyWhenItSafelyCan) {
  const std::string first_today = Call("ANN", "12/03/93");
  const struct {
    const char* what;
    std::function<void(LogMemoryTest&)> change;
    const char* why_whole;  // empty: the run starts where today began
    system::Date today;
  } kCases[] = {
      {"a call appended", [](LogMemoryTest& t) { t.Append(Call("BOB", "12/03/93")); }, "", kToday},
      {"half a call appended",
       [](LogMemoryTest& t) { t.Append(Call("BOB", "12/03/93").substr(0, 60)); }, "", kToday},
      {"the log cut shorter",
       [](LogMemoryTest& t) {
         const std::string log = testing::ReadFile(t.log_path());
         // The ten bytes come off CAL's record at the end, so ANN's record and the place where
         // today began are still there.
         t.Write(log.substr(0, log.size() - 10));
       },
       "it is shorter than when the last run read it", kToday},
      {"the log replaced by rename",
       [](LogMemoryTest& t) {
         const std::string log = testing::ReadFile(t.log_path());
         t.board_dir.Write("NEW", log + Call("BOB", "12/03/93"));
         // The new file holds all the old bytes and one more call, so it differs from the plain
         // append only in being another file.
         std::rename((t.board_dir / "NEW").c_str(), t.log_path().c_str());
       },
       "it is another file than the one the last run read (replaced)", kToday},
      {"the record before today's first edited in place to carry today's date",
       [](LogMemoryTest& t) {
         std::string log = testing::ReadFile(t.log_path());
         // Searching backwards from ANN finds the date of OLD 39, the last record before the
         // remembered start.
         const std::size_t at = log.rfind("12/02/93", log.find("ANN"));
         // Both dates are eight bytes long, so the size stays the same. OLD 39 is now a call of
         // today that a run starting at ANN would miss.
         log.replace(at, 8, "12/03/93");
         t.Write(log);
       },
       "its bytes have changed since the last run read them", kToday},
      {"the next day", [](LogMemoryTest& t) { t.Append(Call("BOB", "12/04/93")); },
       "no run of 12/04/93 has read it yet", kTomorrow},
      {"the state file overwritten with garbage",
       [](LogMemoryTest& t) {
         t.board_dir.Write("state/" + StateFileName(t.log_path()), "garbage");
       },
       "is not a state file", kToday},
      {"the state file a link to a state",
       [](LogMemoryTest& t) {
         // The state itself stays whole and readable through the link, so it is the link alone
         // that gets it refused.
         std::rename(t.state_path().c_str(), (t.board_dir / "state/real").c_str());
         ::symlink("real", t.state_path().c_str());
       },
       "is not used: it is a symbolic link", kToday},
      {"the state file writable by others",
       [](LogMemoryTest& t) { ::chmod(t.state_path().c_str(), 0666); },
       "is not used: its group or others may write it", kToday},
      {"the state directory writable by its group",
       [](LogMemoryTest& t) { ::chmod((t.board_dir / "state").c_str(), 0770); },
       "since its directory is not this user's own: its group or others may write in it", kToday},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // CAL's older date stands after today's first call, so a resumed run still has to sort the
    // records by date.
    Write(Old(40) + first_today + Call("CAL", "12/02/93"));
    const Run first = Scan();
    // Also shows that the case before left no state behind.
    ASSERT_EQ(first.why_whole, "no run has kept a state of it yet");
    ASSERT_FALSE(first.not_remembered);
    c.change(*this);
    const Run next = Scan(c.today);
    EXPECT_EQ(next.calls, Whole(c.today));
    // An empty cause is found in any string, so the next check is needed to tell a resumed run
    // from a full read.
    EXPECT_NE(next.why_whole.find(c.why_whole), std::string::npos) << next.why_whole;
    EXPECT_EQ(next.why_whole.empty(), std::string(c.why_whole).empty()) << next.why_whole;
    // The 40 old calls take 5,910 bytes and 120 lines; the separator, 40 dashes and CR LF, adds 42
    // bytes and a line, which puts the start at byte 5,952.
    if (next.why_whole.empty()) {
      // Today's header, after its separator: three lines an old call.
      EXPECT_EQ(next.start,
                (ScanPlace{.offset = Old(40).size() + 42, .lines = 121, .after_separator = true}));
    } else {
      // A default ScanPlace is the start of the log.
      EXPECT_EQ(next.start, ScanPlace{});
    }
    ::chmod((board_dir / "state").c_str(), 0700);
    // The next case expects its first run to find no state.
    std::filesystem::remove_all(board_dir / "state");
  }
}

// Before today's first call the next run starts where the last one
// stopped; an LF log keeps its state while it brings no CR.
TEST_F(LogMemoryTest, WithoutACallOfTodayAndInAnLfLog) {
  Write(Old(30));
  ASSERT_EQ(Scan().calls, "");
  const system::FixedClock clock(kToday);
  const LogMemory memory(home(), ScanDays::Today(clock));
  EXPECT_EQ(
      NextStartText(memory, log_path()),
      "the next run reads ACTIVITY.001 from byte 4,430 (line 91), where the last run stopped: "
      "no record of 12/03/93 stands before it");
  // Pins the size that the literal offsets in this test are worked out from.
  ASSERT_EQ(Old(30).size(), 4430U);
  Append(Call("ANN", "12/03/93"));
  const Run after = Scan();
  EXPECT_EQ(after.calls, "ANN ;");
  EXPECT_EQ(after.why_whole, "");
  EXPECT_EQ(NextStartText(memory, log_path()),
            "the next run reads ACTIVITY.001 from byte 4,472 (line 92), where 12/03/93 began");

  // The log is written anew with LF line ends, so the state of its CR LF form has to go first.
  std::filesystem::remove_all(board_dir / "state");
  std::string lf = Old(30) + Call("ANN", "12/03/93");
  std::erase(lf, '\r');
  Write(lf);
  // Set to the other value, so that the check below proves Scan reported kLf.
  LogLineEnds ends = LogLineEnds::kCrLf;
  ASSERT_EQ(Scan(kToday, &ends).calls, "ANN ;");
  ASSERT_EQ(ends, LogLineEnds::kLf);
  std::string more = Call("BOB", "12/03/93");
  std::erase(more, '\r');
  Append(more);
  const Run lf_run = Scan();
  EXPECT_EQ(lf_run.calls, "ANN ;BOB ;");
  EXPECT_EQ(lf_run.why_whole, "");
  // Without their 90 CRs the old calls take 4,340 bytes, and the separator with its LF 41, so
  // today's header is at 4,381.
  EXPECT_EQ(lf_run.start,
            (ScanPlace{.offset = 4430 - 90 + 41, .lines = 91, .after_separator = true}));
  // A CR brought in: the whole log reads as CR LF now.
  Append(Call("CAL", "12/03/93"));
  const Run mixed = Scan();
  // Compared with a full read and not with a list of names, since lone LFs no longer end lines
  // once the log reads as CR LF.
  EXPECT_EQ(mixed.calls, Whole());
  EXPECT_EQ(mixed.why_whole, "its line ends have changed since the last run read it");
}

// A state home that cannot be written costs the run nothing but the next
// run's full read.
TEST_F(LogMemoryTest, AStateHomeThatCannotBeWritten) {
  Write(Old(3) + Call("ANN", "12/03/93"));
  // A plain file under the directory's name makes opening it fail with "Not a directory", whatever
  // rights the test runs with.
  board_dir.Write("state", "a file where the directory would be");
  const Run run = Scan();
  EXPECT_EQ(run.calls, "ANN ;");
  ASSERT_TRUE(run.not_remembered);
  EXPECT_EQ(*run.not_remembered, "cannot open " + board_dir / "state" + ": Not a directory");
  // The same obstacle meets the next run when it looks for a state, and is then given as the cause
  // of its full read.
  EXPECT_EQ(Scan().why_whole, "its state file " + state_path() +
                                  " is not used: its directory cannot be opened: Not a directory");
}

}  // namespace
}  // namespace vh::board
