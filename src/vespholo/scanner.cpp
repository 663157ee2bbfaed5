#include "vespholo/scanner.h"

#include <string.h>  // memrchr

#include <string>

#include "platform/text/run_error.h"
#include "vespholo/bulletin_writer.h"
#include "vespholo/plain_lines.h"

namespace vh::app {

using str::Contains;
using str::Left;
using str::Mid;
using str::Text;

long LastPos(std::string_view text, std::string_view pattern) {
  // The last hit of a search repeated from one past each hit is the last
  // place the pattern starts, which is what rfind finds.
  const auto hit = text.rfind(pattern);
  return hit == std::string_view::npos ? 0 : static_cast<long>(hit) + 1;
}

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// True when the last 8 bytes of line could be a log date (dd/dd/dd). Only
// then can they equal today's date, so only then is the clock asked.
bool EndsLikeDate(std::string_view line) {
  if (line.size() < 8) {
    return false;
  }
  const std::string_view d = line.substr(line.size() - 8);
  return IsDigit(d[0]) && IsDigit(d[1]) && d[2] == '/' && IsDigit(d[3]) && IsDigit(d[4]) &&
         d[5] == '/' && IsDigit(d[6]) && IsDigit(d[7]);
}

[[noreturn]] void Malformed(long line_number, const char* what) {
  throw RunError(ErrorKind::kIllegalFunctionCall,
                 "activity log line " + std::to_string(line_number) + ": " + what);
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
  Scanner(dos::TextReader& log,
          const dos::Clock& clock,
          HideList& hide,
          const CallHandler& on_call,
          bool& today_seen)
      : log_(log), clock_(clock), hide_(hide), on_call_(on_call), today_seen_(today_seen) {}

  void Run() {
    State state = State::kSeeking;
    for (;;) {
      if (state != State::kEvents) {
        SkipPlainLines(state);
      }
      if (log_.AtEnd()) {
        return;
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

  static constexpr std::string_view kReady = "READY FOR CALLS";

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
  std::string_view Today() {
    const dos::Date date = clock_.Today();
    if (today_text_.empty() || date.year != today_date_.year || date.month != today_date_.month ||
        date.day != today_date_.day) {
      today_date_ = date;
      today_text_ = dos::DateText(date);
    }
    return today_text_;
  }

  // A header candidate: state after the line in line_.
  State TestHeader() {
    if (Contains(line_, kReady)) {
      return Seek();
    }
    if (known_today_) {
      // The skimmer already asked the clock about this very line.
      known_today_ = false;
    } else if (!EndsLikeDate(line_) || line_.compare(line_.size() - 8, 8, Today()) != 0) {
      return State::kHeader;
    }
    today_seen_ = true;
    record_used_ = true;
    return ParseHeader(line_) ? State::kEvents : Seek();
  }

  // Skims whole lines that lie in the reader's current block and that the
  // states would pass over anyway, without copying them: in kSeeking lines
  // without the separator, in kHeader lines without "READY FOR CALLS" whose
  // end is no date of today. Follows the states' moves between the two and
  // stops before a line that needs more (today's header, a line running on
  // into the next block, or one with an LF as data), which the line reader
  // then reads as usual. Lines are counted as if read one by one.
  void SkipPlainLines(State& state) {
    if (plain_pause_ > 0) {
      --plain_pause_;
      return;
    }
    const std::string_view view = log_.Buffered();
    std::size_t pos = 0;  // always the start of a line
    // Where the next separator and "READY FOR CALLS" stand, searched once
    // for the whole block and again only once passed.
    constexpr std::size_t kUnknown = std::string_view::npos - 1;
    std::size_t separator = kUnknown;
    std::size_t ready = kUnknown;
    for (;;) {
      const bool seeking = state == State::kSeeking;
      std::size_t& pattern_at = seeking ? separator : ready;
      if (pattern_at == kUnknown || (pattern_at != std::string_view::npos && pattern_at < pos)) {
        pattern_at = FindPattern(view, pos, seeking ? kRecordSeparator : kReady);
      }
      // The next line that may change the state: it holds the pattern, or
      // (looking for a header) it ends in a date.
      std::size_t hit = pattern_at;
      bool dated = false;
      if (!seeking) {
        const std::size_t date = FindDateBeforeCr(view, pos);
        if (date < hit) {
          hit = date;
          dated = true;
        }
      }
      if (!Skip(view, pos, LineStart(view, pos, hit == std::string_view::npos ? view.size() : hit))) {
        return;
      }
      if (hit == std::string_view::npos) {
        return;
      }
      // The hit's own line, when it ends in the block.
      const std::size_t end = view.find('\r', hit);
      if (end == std::string_view::npos || end + 1 >= view.size()) {
        return;
      }
      const std::size_t next = end + 1 + (view[end + 1] == '\n' ? 1 : 0);
      std::size_t lines = 0;
      if (!Plain(view.substr(pos, next - pos), lines)) {
        return;
      }
      if (dated) {
        if (view.compare(end - 8, 8, Today()) == 0) {
          known_today_ = true;  // the line reader takes it from here
          return;
        }
      } else {
        state = seeking ? State::kHeader : Seek();
      }
      Consume(pos, next, lines);
    }
  }

  // The start of the line that holds view[at], or for at == view.size() of
  // the line still open at the block's end: after the last CR before it
  // that has a byte after it in the block (and after that byte when it is
  // an LF), or pos.
  static std::size_t LineStart(std::string_view view, std::size_t pos, std::size_t at) {
    std::size_t search_end = at;
    while (search_end > pos) {
      const void* found = ::memrchr(view.data() + pos, '\r', search_end - pos);
      if (found == nullptr) {
        return pos;
      }
      const auto cr = static_cast<std::size_t>(static_cast<const char*>(found) - view.data());
      if (cr + 1 < view.size()) {
        return cr + 1 + (view[cr + 1] == '\n' ? 1 : 0);
      }
      search_end = cr;  // the CR ends the block: its LF may be in the next
    }
    return pos;
  }

  // Consumes view[pos, to) when those are whole plain lines; false (and
  // nothing consumed) when an LF stands as data in them.
  bool Skip(std::string_view view, std::size_t& pos, std::size_t to) {
    std::size_t lines = 0;
    if (!Plain(view.substr(pos, to - pos), lines)) {
      return false;
    }
    Consume(pos, to, lines);
    return true;
  }

  // True when bytes are whole lines with CR LF, lone CR or empty line ends
  // only, and then lines is their number.
  bool Plain(std::string_view bytes, std::size_t& lines) {
    if (CountPlainLineEnds(bytes, lines)) {
      return true;
    }
    // Leave the next lines to the line reader, which knows every rule.
    plain_pause_ = kPlainPause;
    return false;
  }

  void Consume(std::size_t& pos, std::size_t to, std::size_t lines) {
    log_.Consume(to - pos);
    line_number_ += static_cast<long>(lines);
    pos = to;
  }

  // An event line of the call: true at its sign-off line.
  bool TestEvent() {
    const Text& e = line_;
    if (Contains(e, " message left in ")) {
      record_.messages += 1;
      return false;
    }
    if (Contains(e, " New user added")) {
      record_.new_users += 1;
    }
    if (Contains(e, "Signed off NORMALLY. ")) {
      record_.how_ended = "N";
    } else if (Contains(e, "Off by DROPPING CARRIER")) {
      record_.how_ended = "C";
    } else {
      if (Contains(e, "download")) {
        record_.downloads += 1;
      } else if (Contains(e, "UPLOADED")) {
        record_.uploads += 1;
      }
      return false;
    }
    ParseSignOff(e);
    return true;
  }

  bool ParseHeader(const Text& h) {
    const Text rest = Mid(h, 7);
    record_.on_time = Left(h, 5);
    const long bracket = LastPos(rest, "[");
    if (bracket == 0) {
      Malformed(line_number_, "today's header has no \"[\" after the caller's name");
    }
    record_.name = Left(rest, bracket - 1);
    if (hide_.IsHiddenCaller(record_.name)) {
      return false;
    }
    Text location = Mid(h, LastPos(h, "]") + 4);
    if (Contains(location, "locally")) {
      const long on = LastPos(location, " on ");
      if (on == 0) {
        Malformed(line_number_, "today's header of a local call has no \" on \"");
      }
      record_.location = Left(location, on - 1);
      record_.speed = "LOCAL";
      return true;
    }
    const long at = LastPos(location, " at ");
    if (at == 0) {
      Malformed(line_number_, "today's header has no \" at \" after the location");
    }
    record_.location = Left(location, at - 1);
    const long bps = LastPos(h, " bps ");
    if (bps == 0) {
      Malformed(line_number_, "today's header has no \" bps \"");
    }
    record_.speed = WordBefore(h, bps);
    return true;
  }

  void ParseSignOff(const Text& s) {
    const long t = LastPos(s, " Time Logged: ");
    const Text m = Mid(str::Right(s, static_cast<long>(s.size()) - t), 14);
    record_.off_time = Left(s, 5);
    const long with = LastPos(m, " with ");
    if (with == 0) {
      Malformed(line_number_, "the sign-off line has no \" with \" after the minutes");
    }
    record_.minutes = Left(m, with - 1);
  }

  dos::TextReader& log_;
  const dos::Clock& clock_;
  HideList& hide_;
  const CallHandler& on_call_;
  bool& today_seen_;
  CallRecord record_;
  bool record_used_ = false;  // record_ holds something since it was cleared
  Text line_;  // the line last read, its storage reused
  long line_number_ = 0;
  dos::Date today_date_;
  Text today_text_;
  bool known_today_ = false;  // the next line is a header of today
  // After a block with an LF as data, this many lines go by the line
  // reader alone, so skimming never searches the same bytes twice.
  static constexpr int kPlainPause = 64;
  int plain_pause_ = 0;
};

}  // namespace

void ScanActivityLog(dos::TextReader& log,
                     const dos::Clock& clock,
                     HideList& hide,
                     const CallHandler& on_call,
                     bool& today_seen) {
  Scanner(log, clock, hide, on_call, today_seen).Run();
}

void ScanActivityLog(dos::TextReader& log,
                     const dos::Clock& clock,
                     HideList& hide,
                     BulletinWriter& writer,
                     bool& today_seen) {
  ScanActivityLog(
      log, clock, hide, [&writer](const CallRecord& record) { writer.WriteCallRow(record); },
      today_seen);
}

}  // namespace vh::app
