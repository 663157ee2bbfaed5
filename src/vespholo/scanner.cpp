#include "vespholo/scanner.h"

#include <string>

#include "platform/text/byte_text.h"
#include "platform/text/run_error.h"
#include "vespholo/log_skim.h"
#include "vespholo/log_words.h"

namespace vh::app {

using str::BytesFrom;
using str::Contains;
using str::LeftBytes;
using str::Text;

long LastPos(std::string_view text, std::string_view pattern) {
  // The fields of a header are cut at the last mark of each kind, so that a
  // caller's name or location may hold the same mark ("[", " at ") itself.
  const auto hit = text.rfind(pattern);
  return hit == std::string_view::npos ? 0 : static_cast<long>(hit) + 1;
}

namespace {

// The log as the sysop named it (`activity log "x"`): a board with many
// logs must be told which one to look at.
[[noreturn]] void Malformed(const files::TextReader& log, long line_number, const char* what) {
  std::string where = log.Description();
  if (where.empty()) {
    where = "activity log";
  }
  throw RunError(ErrorKind::kBadCut, where + " line " + std::to_string(line_number) + ": " + what);
}

// The word of non-blank bytes that ends right before position b (1-based).
Text WordBefore(std::string_view line, long b) {
  const std::size_t end = static_cast<std::size_t>(b - 1);
  std::size_t start = end;
  while (start > 0 && line[start - 1] != ' ') {
    --start;
  }
  return Text(line.substr(start, end - start));
}

class Scanner {
 public:
  Scanner(files::TextReader& log,
          const system::Clock& clock,
          HideList& hide,
          const CallHandler& on_call)
      : log_(log), hide_(hide), on_call_(on_call), today_(clock) {}

  ScanSummary Run() {
    State state = State::kSeeking;
    for (;;) {
      if (state != State::kEvents) {
        SkipPlainLines(state);
      }
      if (log_.AtEnd()) {
        summary_.call_on_line = state == State::kEvents;
        return summary_;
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
            on_call_(record_);
            state = Seek();
          }
          break;
      }
    }
  }

 private:
  // Looking for a record, looking for today's header, reading the call's
  // events.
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

  // Today's date as the log writes it, asked of the clock for each header
  // candidate.
  std::string_view Today() { return today_.Ask(); }

  // A header candidate: state after the line in line_.
  State TestHeader() {
    if (Contains(line_, kReadyForCalls)) {
      return Seek();
    }
    if (known_today_) {
      // The skimmer already asked the clock about this very line.
      known_today_ = false;
    } else if (!EndsWithLogDate(line_) ||
               line_.compare(line_.size() - kLogDateSize, kLogDateSize, Today()) != 0) {
      return State::kHeader;
    }
    record_used_ = true;
    return ParseHeader(line_) ? State::kEvents : Seek();
  }

  // Skims whole lines that lie in the reader's current block and that the
  // states would pass over anyway, without copying them: in kSeeking lines
  // without the separator, in kHeader lines without "READY FOR CALLS" whose
  // end is no date of today, moving between the two as the line reader
  // would make them (SkimLines). It stops before a line that needs more
  // (today's header, a line running on into the next block, one with an LF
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
        today_);
    log_.Consume(skim.consumed);
    line_number_ += static_cast<long>(skim.lines);
    state = skim.wanted == LogEventWanted::kSeparator ? Seek() : State::kHeader;
    if (skim.stop == SkimStop::kTodaysHeader) {
      known_today_ = true;  // the line reader takes it from here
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
    ParseSignOff(event);
    return true;
  }

  bool ParseHeader(const Text& header) {
    const Text rest = BytesFrom(header, 7);
    record_.on_time = LeftBytes(header, 5);
    const long bracket = LastPos(rest, "[");
    if (bracket == 0) {
      Malformed(log_, line_number_, "today's header has no \"[\" after the caller's name");
    }
    record_.name = LeftBytes(rest, bracket - 1);
    if (hide_.IsHiddenCaller(record_.name)) {
      ++summary_.hidden;
      return false;
    }
    Text location = BytesFrom(header, LastPos(header, "]") + 4);
    if (Contains(location, "locally")) {
      const long on = LastPos(location, " on ");
      if (on == 0) {
        Malformed(log_, line_number_, "today's header of a local call has no \" on \"");
      }
      record_.location = LeftBytes(location, on - 1);
      record_.speed = "LOCAL";
      return true;
    }
    const long at = LastPos(location, " at ");
    if (at == 0) {
      Malformed(log_, line_number_, "today's header has no \" at \" after the location");
    }
    record_.location = LeftBytes(location, at - 1);
    const long bps = LastPos(header, " bps ");
    if (bps == 0) {
      Malformed(log_, line_number_, "today's header has no \" bps \"");
    }
    record_.speed = WordBefore(header, bps);
    return true;
  }

  void ParseSignOff(const Text& sign_off) {
    // From the minutes on: the line after " Time Logged: ".
    const long logged = LastPos(sign_off, " Time Logged: ");
    const Text from_minutes =
        BytesFrom(str::RightBytes(sign_off, static_cast<long>(sign_off.size()) - logged), 14);
    record_.off_time = LeftBytes(sign_off, 5);
    const long with = LastPos(from_minutes, " with ");
    if (with == 0) {
      Malformed(log_, line_number_, "the sign-off line has no \" with \" after the minutes");
    }
    record_.minutes = LeftBytes(from_minutes, with - 1);
  }

  files::TextReader& log_;
  HideList& hide_;
  const CallHandler& on_call_;
  ScanSummary summary_;
  CallRecord record_;
  bool record_used_ = false;  // record_ holds something since it was cleared
  Text line_;                 // the line last read, its storage reused
  long line_number_ = 0;
  TodayText today_;
  bool known_today_ = false;  // the next line is a header of today
  // After a block with an LF as data, this many lines go by the line
  // reader alone, so skimming never searches the same bytes twice.
  static constexpr int kPlainPause = 64;
  int plain_pause_ = 0;
};

}  // namespace

ScanSummary ScanActivityLog(files::TextReader& log,
                            const system::Clock& clock,
                            HideList& hide,
                            const CallHandler& on_call) {
  return Scanner(log, clock, hide, on_call).Run();
}

}  // namespace vh::app
