#include "board/board_road.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/failure/run_error.h"
#include "support/sample_log.h"
#include "support/temp_dir.h"

namespace vh::board {
namespace {

const system::Date kToday{1993, 12, 3};

std::string Call(const std::string& name, const std::string& date) {
  return testing::CallRecordText("12:00", name, "TOWN", "2400", date, "", "12:05", "5");
}

// A board in its own directory: the configuration naming `log_path`
// (relative to it), and a hide list that hides HIDDEN.
struct Board {
  explicit Board(const std::string& log_path) {
    dir.Write("vespholo.cfg", testing::PaddedConfig(dir / "BULLETIN.BBS", dir / log_path, "X"));
    dir.Write("noshow.lst", "hidden\r\n");
  }
  BoardRoadWay Way(std::vector<std::string>& seen) const {
    BoardRoadWay way{
        .config_path = dir / "vespholo.cfg",
        .working_dir = dir.path(),
        .unreadable_hide_list = UnreadableHideList::kEndsTheRun,
        .streams = StreamLogs::kRead,
        .state_home = std::nullopt,
        .on_logs_found = [&seen](const BoardRoadFindings&) { seen.emplace_back("found"); },
        .on_logs_read = [&seen] { seen.emplace_back("read"); },
        .handlers = {}};
    // Node logs are scanned on threads of their own.
    way.handlers.on_call = [this, &seen](std::size_t node, std::uint64_t number,
                                         const CallRecord& call) {
      const std::lock_guard lock(*seen_mutex);
      seen.push_back(std::to_string(node) + "." + std::to_string(number) + " " + call.name);
    };
    way.handlers.on_log_end = [this, &seen](std::size_t node) {
      const std::lock_guard lock(*seen_mutex);
      seen.push_back("end " + std::to_string(node));
    };
    return way;
  }
  testing::TempDir dir;
  std::unique_ptr<std::mutex> seen_mutex = std::make_unique<std::mutex>();
};

// The one log is node 0: its calls numbered in log order, then its end,
// then the road's; the hide list's count and a call still on line kept.
TEST(BoardRoadTest, OneLogIsNodeZero) {
  Board board("ACTIVITY.LOG");
  board.dir.Write("ACTIVITY.LOG", Call("ANN", "12/03/93") + Call("OLD", "12/02/93") +
                                      Call("HIDDEN", "12/03/93") + Call("BOB", "12/03/93") +
                                      std::string(40, '-') +
                                      "\r\n13:00 CARL [1] x TOWN at 2400 bps on 12/03/93\r\n");
  std::vector<std::string> seen;
  BoardRoadFindings facts;
  TakeBoardRoad(board.Way(seen), ScanDays::Today(system::FixedClock(kToday)), facts);
  EXPECT_EQ(seen, (std::vector<std::string>{"found", "0.0 ANN ", "0.1 BOB ", "end 0", "read"}));
  EXPECT_TRUE(facts.config_read && facts.log_opened && facts.scanned && facts.call_on_line);
  EXPECT_FALSE(facts.logs.pattern);
  EXPECT_EQ(facts.hidden, 1);
  EXPECT_EQ(facts.line_ends, LogLineEnds::kCrLf);
}

// Each step's failure ends the road where it stands, with what was learned
// before it: the program's own check of its outputs comes before a pattern
// that matched nothing, and a malformed record ends the road unless a
// handler takes it.
TEST(BoardRoadTest, EachFailureEndsTheRoadWithWhatWasLearned) {
  const struct {
    const char* name;
    const char* log_path;
    bool config;
    bool outputs_refused;
    bool malformed_handler;
    std::string error;  // its start
    std::vector<std::string> seen;
    bool log_opened;
  } kCases[] = {
      {"no configuration",
       "ACTIVITY.LOG",
       false,
       false,
       false,
       "cannot open configuration file",
       {},
       false},
      {"outputs refused", "NODE.*", true, true, false, "refused", {}, false},
      {"no node log", "NODE.*", true, false, false, "cannot open activity log", {"found"}, false},
      {"malformed, no handler",
       "ACTIVITY.LOG",
       true,
       false,
       false,
       "activity log \"",
       {"found"},
       true},
      {"malformed, left out",
       "ACTIVITY.LOG",
       true,
       false,
       true,
       "",
       {"found", "malformed line 2", "0.0 ANN ", "end 0", "read"},
       true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Board board(c.log_path);
    if (!c.config) {
      ::unlink((board.dir / "vespholo.cfg").c_str());
    }
    board.dir.Write(
        "ACTIVITY.LOG",
        std::string(40, '-') + "\r\n12:00 NO BRACKET x TOWN at 2400 bps on 12/03/93\r\n" +
            "12:05 Signed off NORMALLY. Time Logged: 5 with 1 left\r\n" + Call("ANN", "12/03/93"));
    std::vector<std::string> seen;
    BoardRoadWay way = board.Way(seen);
    if (c.outputs_refused) {
      way.on_logs_found = [](const BoardRoadFindings&) {
        throw RunError(ErrorKind::kCannotAccess, "refused");
      };
    }
    if (c.malformed_handler) {
      way.handlers.on_malformed = [&seen](std::size_t, const MalformedRecord& record) {
        seen.push_back("malformed line " + std::to_string(record.line));
      };
    }
    BoardRoadFindings facts;
    std::string error;
    try {
      TakeBoardRoad(way, ScanDays::Window({kToday}), facts);
    } catch (const RunError& e) {
      error = e.what();
    }
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
    EXPECT_EQ(error.empty(), c.error.empty()) << error;
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(facts.config_read, c.config);
    EXPECT_EQ(facts.log_opened, c.log_opened);
    EXPECT_EQ(facts.scanned, error.empty());
  }
}

// A pattern's node logs: each one's calls under its index, the road's end
// after all of them; under StreamLogs::kLeave a single FIFO is left unopened.
TEST(BoardRoadTest, NodeLogsAndALogLeftUnread) {
  Board nodes("NODE.*");
  nodes.dir.Write("NODE.1", Call("ANN", "12/03/93"));
  nodes.dir.Write("NODE.2", Call("BOB", "12/03/93") + Call("HIDDEN", "12/03/93"));
  std::vector<std::string> seen;
  BoardRoadFindings facts;
  BoardRoadWay way = nodes.Way(seen);
  TakeBoardRoad(way, ScanDays::Today(system::FixedClock(kToday)), facts);
  std::sort(seen.begin() + 1, seen.end() - 1);  // the logs' threads take turns as they may
  EXPECT_EQ(seen,
            (std::vector<std::string>{"found", "0.0 ANN ", "1.0 BOB ", "end 0", "end 1", "read"}));
  ASSERT_EQ(facts.nodes.size(), 2U);
  EXPECT_TRUE(facts.logs.pattern && facts.scanned && facts.left_out.empty());
  EXPECT_EQ(facts.nodes[1].summary.hidden, 1);
  EXPECT_EQ(facts.hidden, 1);

  Board fifo("ACTIVITY.LOG");
  ASSERT_EQ(::mkfifo((fifo.dir / "ACTIVITY.LOG").c_str(), 0600), 0);
  seen.clear();
  BoardRoadFindings left;
  way = fifo.Way(seen);
  way.streams = StreamLogs::kLeave;
  TakeBoardRoad(way, ScanDays::Today(system::FixedClock(kToday)), left);
  EXPECT_EQ(left.log_stream, "a FIFO");
  EXPECT_FALSE(left.log_opened || left.scanned);
  EXPECT_EQ(seen, std::vector<std::string>{"found"});
}

}  // namespace
}  // namespace vh::board
