#include "board/scanner.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "board/log_skim.h"
#include "board/log_words.h"
#include "platform/failure/run_error.h"
#include "platform/text/byte_text.h"

namespace vh::board {

using str::BytesFrom;
using str::Contains;
using str::LastPos;
using str::LeftBytes;
using str::Text;

namespace {

// What can be wrong with a record of the scan's days, said of its header
// ("today's header has no ...", "the header has no ...") or of its
// sign-off line.
enum class Fault { kNoBracket, kLocalWithoutOn, kNoAt, kNoBps, kNoWith };

std::string FaultCause(Fault fault, bool today) {
  const char* const header = today ? "today's header" : "the header";
  switch (fault) {
    case Fault::kNoBracket:
      return std::string(header) + " has no \"[\" after the caller's name";
    case Fault::kLocalWithoutOn:
      return std::string(header) + " of a local call has no \" on \"";
    case Fault::kNoAt:
      return std::string(header) + " has no \" at \" after the location";
    case Fault::kNoBps:
      return std::string(header) + " has no \" bps \"";
    case Fault::kNoWith:
      break;
  }
  return "the sign-off line has no \" with \" after the minutes";
}

// The word of non-blank bytes that ends right before position b (1-based).
Text WordBefore(std::string_view line, long b) {
  const auto end = static_cast<std::size_t>(b - 1);
  std::size_t start = end;
  while (start > 0 && line[start - 1] != ' ') {
    --start;
  }
  return Text(line.substr(start, end - start));
}

class Scanner {
 public:
  Scanner(files::TextReader& log,
          ScanDays& days,
          HideList& hide,
          const CallHandler& on_call,
          const MalformedHandler& on_malformed,
          ScanTrail* trail)
      : log_(log),
        hide_(hide),
        on_call_(on_call),
        on_malformed_(on_malformed),
        days_(days),
        trail_(trail) {
    if (trail_ != nullptr) {
      line_number_ = trail_->start.lines;
      trail_->day_starts.assign(days_.size(), std::nullopt);
      trail_->last_place = trail_->start;  // a scan that passes no line ends where it began
    }
  }

  ScanSummary Run() {
    State state =
        trail_ != nullptr && trail_->start.after_separator ? State::kHeader : State::kSeeking;
    for (;;) {
      if (state != State::kEvents) {
        SkipPlainLines(state);
      }
      if (log_.AtEnd()) {
        summary_.call_on_line = state == State::kEvents;
        return summary_;
      }
      if (trail_ != nullptr && state != State::kEvents) {
        NotePlace(state);
      }
      ReadLine();
      switch (state) {
        case State::kSeeking:
          if (Contains(line_, kRecordSeparator)) {
            state = State::kHeader;
          }
          break;
        case State::kHeader:
          state = TestHeader();
          break;
        case State::kEvents:
          if (TestEvent()) {
            if (ParseSignOff(line_)) {
              on_call_(record_);
            }
            state = Seek();
          }
          break;
      }
    }
  }

 private:
  // Looking for a record, looking for a header of the scan's days, reading
  // the call's events.
  enum class State { kSeeking, kHeader, kEvents };

  // Every return to looking for a record starts a new, empty record.
  State Seek() {
    if (record_used_) {
      record_ = CallRecord{};
      record_used_ = false;
    }
    return State::kSeeking;
  }

  void ReadLine() {
    ++line_number_;
    log_.ReadLine(line_);
  }

  // A header candidate: state after the line in line_.
  State TestHeader() {
    if (Contains(line_, kReadyForCalls)) {
      return Seek();
    }
    if (known_header_) {
      // The skim already asked the days about this very line.
      known_header_ = false;
    } else if (!IsHeaderOfScanDays(line_, days_)) {
      return State::kHeader;
    }
    record_used_ = true;
    record_.day = days_.last_found();
    if (trail_ != nullptr) {
      NoteDayStart(record_.day);
    }
    return ParseHeader(line_) ? State::kEvents : Seek();
  }

  // The line about to be read starts here, the scan in `state`: the last
  // place passed, while no header of the days has come.
  void NotePlace(State state) {
    const std::optional<std::uint64_t> read = log_.SourceOffset();
    place_known_ = read.has_value();
    if (!place_known_) {
      return;
    }
    const ScanPlace& start = trail_->start;
    const std::uint64_t added =
        trail_->crs_added ? static_cast<std::uint64_t>(line_number_ - start.lines) : 0;
    place_ = {.offset = start.offset + *read - added,
              .lines = line_number_,
              .after_separator = state == State::kHeader};
    if (!header_seen_) {
      trail_->last_place = place_;
    }
  }

  // The header just read, at place_, is of the day with this index.
  void NoteDayStart(int day) {
    header_seen_ = true;
    std::optional<ScanPlace>& first = trail_->day_starts[static_cast<std::size_t>(day)];
    if (first) {
      return;
    }
    if (!place_known_) {
      trail_->lost = true;
      return;
    }
    first = place_;
  }

  // A malformed record of the days: left out when a handler takes it, else
  // the end of the scan. The error names the log as the sysop named it
  // (`activity log "x"`): a board with many logs must be told which one to
  // look at.
  void Malformed(Fault fault) {
    MalformedRecord malformed{.line = line_number_, .cause = FaultCause(fault, days_.today())};
    if (!on_malformed_) {
      std::string where = log_.Description();
      if (where.empty()) {
        where = "activity log";
      }
      throw RunError(ErrorKind::kBadCut,
                     where + " line " + std::to_string(line_number_) + ": " + malformed.cause);
    }
    on_malformed_(malformed);
  }

  // Skims whole lines that lie in the reader's current block and that the
  // states would pass over anyway, without copying them: in kSeeking lines
  // without the separator, in kHeader lines without "READY FOR CALLS" that
  // are no header of the days, moving between the two as the line reader
  // would make them (SkimLines). It stops before a line that needs more
  // (a header of the days, a line running on into the next block, one with an LF
  // as data, a NUL or a Ctrl-Z), which the line reader then reads as usual.
  // Lines are counted as if read one by one.
  void SkipPlainLines(State& state) {
    if (plain_pause_ > 0) {
      --plain_pause_;
      return;
    }
    const Skim skim = SkimLines(
        log_.Unfiltered(),
        state == State::kSeeking ? LogEventWanted::kSeparator : LogEventWanted::kReadyOrDate,
        days_);
    log_.Consume(skim.consumed);
    line_number_ += static_cast<long long>(skim.lines);
    state = skim.wanted == LogEventWanted::kSeparator ? Seek() : State::kHeader;
    if (trail_ != nullptr && skim.consumed > 0) {
      // A skim ends where a line starts whose line end before it is
      // settled (a CR it took has a byte after it).
      NotePlace(state);
    }
    if (skim.stop == SkimStop::kDayHeader) {
      known_header_ = true;  // the line reader takes it from here
    } else if (skim.stop == SkimStop::kDataLf) {
      plain_pause_ = kPlainPause;
    }
  }

  // An event line of the call: true at its sign-off line.
  bool TestEvent() {
    const Text& event = line_;
    if (Contains(event, " message left in ")) {
      record_.messages += 1;
      return false;
    }
    if (Contains(event, " New user added")) {
      record_.new_users += 1;
    }
    if (Contains(event, "Signed off NORMALLY. ")) {
      record_.how_ended = "N";
    } else if (Contains(event, "Off by DROPPING CARRIER")) {
      record_.how_ended = "C";
    } else {
      if (Contains(event, "download")) {
        record_.downloads += 1;
      } else if (Contains(event, "UPLOADED")) {
        record_.uploads += 1;
      }
      return false;
    }
    return true;
  }

  // The bytes of text before the last `mark` in it: where a field of a
  // header or sign-off line ends (the last, so that a caller's name or
  // location may hold the same mark, "[" or " at ", itself). Nothing, with the call counted
  // malformed for `fault`, when the line holds no such mark.
  std::optional<Text> BeforeLast(const Text& text, std::string_view mark, Fault fault) {
    const long at = LastPos(text, mark);
    if (at == 0) {
      Malformed(fault);
      return std::nullopt;
    }
    return LeftBytes(text, at - 1);
  }

  // Today's header (or one of the window's) in record_: true when the call
  // goes on to its events, false when it is hidden or malformed.
  bool ParseHeader(const Text& header) {
    record_.on_time = LeftBytes(header, 5);
    std::optional<Text> name = BeforeLast(BytesFrom(header, 7), "[", Fault::kNoBracket);
    if (!name) {
      return false;
    }
    record_.name = std::move(*name);
    if (hide_.IsHiddenCaller(record_.name)) {
      ++summary_.hidden;
      return false;
    }
    const Text from_location = BytesFrom(header, LastPos(header, "]") + 4);
    const bool local = Contains(from_location, "locally");
    std::optional<Text> location = local ? BeforeLast(from_location, " on ", Fault::kLocalWithoutOn)
                                         : BeforeLast(from_location, " at ", Fault::kNoAt);
    if (!location) {
      return false;
    }
    record_.location = std::move(*location);
    if (local) {
      record_.speed = "LOCAL";
      return true;
    }
    const long bps = LastPos(header, " bps ");
    if (bps == 0) {
      Malformed(Fault::kNoBps);
      return false;
    }
    record_.speed = WordBefore(header, bps);
    return true;
  }

  // The sign-off line: true when the call is whole, false when malformed.
  bool ParseSignOff(const Text& sign_off) {
    // From the minutes on: the line after " Time Logged: ".
    const long logged = LastPos(sign_off, " Time Logged: ");
    const Text from_minutes =
        BytesFrom(str::RightBytes(sign_off, static_cast<long>(sign_off.size()) - logged), 14);
    record_.off_time = LeftBytes(sign_off, 5);
    std::optional<Text> minutes = BeforeLast(from_minutes, " with ", Fault::kNoWith);
    if (!minutes) {
      return false;
    }
    record_.minutes = std::move(*minutes);
    return true;
  }

  files::TextReader& log_;
  HideList& hide_;
  const CallHandler& on_call_;
  const MalformedHandler& on_malformed_;
  ScanSummary summary_;
  CallRecord record_;
  bool record_used_ = false;  // record_ holds something since it was cleared
  Text line_;                 // the line last read, its storage reused
  long long line_number_ = 0;
  ScanDays& days_;
  bool known_header_ = false;  // the next line is a header of the days
  ScanTrail* trail_;
  ScanPlace place_;  // where the line last read started, when place_known_
  bool place_known_ = false;
  bool header_seen_ = false;  // a header of the days has come
  // After a block with an LF as data, this many lines go by the line
  // reader alone, so skimming never searches the same bytes twice.
  static constexpr int kPlainPause = 64;
  int plain_pause_ = 0;
};

}  // namespace

ScanSummary ScanActivityLog(files::TextReader& log,
                            ScanDays& days,
                            HideList& hide,
                            const CallHandler& on_call,
                            const MalformedHandler& on_malformed,
                            ScanTrail* trail) {
  return Scanner(log, days, hide, on_call, on_malformed, trail).Run();
}

ScanSummary ScanActivityLog(files::TextReader& log,
                            const system::Clock& clock,
                            HideList& hide,
                            const CallHandler& on_call) {
  ScanDays today = ScanDays::Today(clock);
  return Scanner(log, today, hide, on_call, {}, nullptr).Run();
}

}  // namespace vh::board
