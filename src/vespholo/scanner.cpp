#include "vespholo/scanner.h"

#include <string>

#include "platform/text/run_error.h"
#include "vespholo/bulletin_writer.h"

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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
  Scanner(dos::TextReader& log, const dos::Clock& clock, HideList& hide,
          const CallHandler& on_call, bool& today_seen)
      : log_(log), clock_(clock), hide_(hide), on_call_(on_call), today_seen_(today_seen) {}

  void Run() {
    while (FindSeparator()) {
      if (FindTodaysHeader() && ReadEvents()) {
        on_call_(record_);
      }
    }
  }

 private:
  Text ReadLine() {
    ++line_number_;
    return log_.ReadLine();
  }

  // Looking for a record: false at the end of the log.
  bool FindSeparator() {
    for (;;) {
      record_ = CallRecord{};
      if (log_.AtEnd()) {
        return false;
      }
      if (Contains(ReadLine(), kRecordSeparator)) {
        return true;
      }
    }
  }

  // Looking for today's header: true once a header of today of a caller who
  // is not hidden has been parsed; false at "READY FOR CALLS", for a hidden
  // caller, or at the end of the log.
  bool FindTodaysHeader() {
    for (;;) {
      if (log_.AtEnd()) {
        return false;
      }
      const Text line = ReadLine();
      if (Contains(line, "READY FOR CALLS")) {
        return false;
      }
      if (!EndsLikeDate(line) ||
          line.compare(line.size() - 8, 8, dos::DateText(clock_.Today())) != 0) {
        continue;
      }
      today_seen_ = true;
      return ParseHeader(line);
    }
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

  // Reading the call's events: true at its sign-off line, false when the log
  // ends first (the caller may still be on line).
  bool ReadEvents() {
    for (;;) {
      if (log_.AtEnd()) {
        return false;
      }
      const Text e = ReadLine();
      if (Contains(e, " message left in ")) {
        record_.messages += 1;
        continue;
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
        continue;
      }
      ParseSignOff(e);
      return true;
    }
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
  long line_number_ = 0;
};

}  // namespace

void ScanActivityLog(dos::TextReader& log, const dos::Clock& clock, HideList& hide,
                     const CallHandler& on_call, bool& today_seen) {
  Scanner(log, clock, hide, on_call, today_seen).Run();
}

void ScanActivityLog(dos::TextReader& log, const dos::Clock& clock, HideList& hide,
                     BulletinWriter& writer, bool& today_seen) {
  ScanActivityLog(
      log, clock, hide, [&writer](const CallRecord& record) { writer.WriteCallRow(record); },
      today_seen);
}

}  // namespace vh::app
