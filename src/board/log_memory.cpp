/*
 * Lets a scan of an activity log start where an earlier scan of the same days left a usable place,
 * and records such a place when the scan ends. For each log a Visit carries the state read by
 * Begin through ChooseStart, Started and Remember, in that order. ChooseStart only proposes a
 * place while the log is being opened; Started then records where the log really began, and the
 * scan fills the trail that Remember turns into the new state. The text for the sysop comes from
 * the same Begin and ChooseStart, stopping before the steps that scan or write.
 */
#include "board/log_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/files/place/file_names.h"
#include "platform/files/place/unique_fd.h"

namespace vh::board {
namespace {

// A count as the sysop reads it: 4,811,292.
std::string Grouped(std::uint64_t number) {
  std::string digits = std::to_string(number);
  // `at` counts the digits still left of the last comma, and inserting from the right leaves their
  // positions alone: 4811292 has 7 digits, so commas go in at 4 and then at 1, giving 4,811,292.
  // Three digits or fewer stay as they are.
  for (std::size_t at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, ",");
  }
  return digits;
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The scan of these days in the state, or none.
const DaysScan* ScanOf(const LogState& state, const std::vector<std::string>& days) {
  // The whole list must agree, in order: a scan of two days does not serve a run on just one of
  // them.
  const auto found = std::find_if(state.scans.begin(), state.scans.end(),
                                  [&](const DaysScan& scan) { return scan.days == days; });
  return found == state.scans.end() ? nullptr : &*found;
}

// Needs at least one day, since the first and last are read unconditionally.
std::string DaysText(const std::vector<std::string>& days) {
  return days.size() == 1 ? days.front() : days.front() + " to " + days.back();
}

}  // namespace

// `days_` holds the dates as they stand at construction, while the copy in `scan_days_` can be
// asked again, so Remember can notice that the dates have moved on.
LogMemory::LogMemory(std::optional<StateHome> home, const ScanDays& days)
    : home_(std::move(home)), scan_days_(days), days_(days.Dates()) {}

LogMemory::Visit LogMemory::Begin(const std::string& path) const {
  Visit visit;
  // Both names are set before any early return, because Remember writes under them even when no
  // state could be read.
  visit.log_path = files::AbsolutePath(path);
  visit.state_name = StateFileName(visit.log_path);
  if (!home_) {
    visit.why_whole = "no state is kept: no state directory is known";
    return visit;
  }
  const StateFileBytes file = ReadStateFile(home_->dir, visit.state_name);
  if (!file.bytes) {
    visit.why_whole = file.missing ? "no run has kept a state of it yet"
                                   : "its state file " + home_->dir + "/" + visit.state_name +
                                         " is not used: " + file.why_not;
    return visit;
  }
  LogStateRead read = ParseLogState(*file.bytes);
  if (!read.state) {
    visit.why_whole =
        "its state file " + home_->dir + "/" + visit.state_name + " is " + read.why_not;
  } else if (read.state->log_path != visit.log_path) {
    // `visit.state` stays empty here, so none of the other log's scans are carried over when
    // Remember writes this file anew.
    visit.why_whole =
        "its state file " + home_->dir + "/" + visit.state_name + " is that of another log";
  } else {
    visit.state = std::move(read.state);
  }
  return visit;
}

std::optional<LogResume> LogMemory::ChooseStart(Visit& visit,
                                                int fd,
                                                const struct stat& info) const {
  if (!visit.state) {
    return std::nullopt;  // why_whole says why
  }
  const LogState& state = *visit.state;
  const DaysScan* scan = ScanOf(state, days_);
  // The order matters: `scan` is tested for null before its size is used, and the prints, which
  // need the log's bytes up to the old size, come after the check that the log still has that
  // many.
  if (!files::SameFile(state.file, files::IdentityOf(info))) {
    visit.why_whole = "it is another file than the one the last run read (replaced)";
  } else if (scan == nullptr) {
    visit.why_whole = "no run of " + DaysText(days_) + " has read it yet";
  } else if (static_cast<std::uint64_t>(info.st_size) < scan->size) {
    visit.why_whole =
        "it is shorter than when the last run read it (" + Grouped(scan->size) + " bytes)";
  } else if (TakeLogPrints(fd, scan->size, scan->Start().offset) != scan->prints) {
    // The prints are taken over the remembered size, not the present one, so a log that has only
    // grown still agrees. Prints that could not be taken are an empty optional, which equals no
    // stored value and so also ends here.
    visit.why_whole = "its bytes have changed since the last run read them";
  } else {
    visit.chosen = scan->Start();
    return LogResume{.place = scan->Start(), .line_ends = scan->line_ends};
  }
  return std::nullopt;
}

void LogMemory::Started(Visit& visit, const ActivityLog& log) const {
  // The trail is begun afresh from the place where the log was opened, which need not be the one
  // ChooseStart offered.
  visit.trail = ScanTrail{};
  visit.trail.start = log.start;
  visit.trail.crs_added = log.line_ends == LogLineEnds::kLf;
  if (visit.chosen && log.start != *visit.chosen) {
    visit.why_whole = "its line ends have changed since the last run read it";
  }
}

std::optional<std::string> LogMemory::Remember(Visit& visit, const ActivityLog& log) const {
  const ScanTrail& trail = visit.trail;
  // Only what the scan found for sure, of these very days, is kept.
  if (!home_ || log.fd < 0 || trail.lost || scan_days_.Dates() != days_ ||
      (log.lf_source != nullptr && log.lf_source->passed_cr())) {
    return std::nullopt;
  }
  DaysScan scan{.days = days_,
                .size = 0,
                .line_ends = log.line_ends,
                .day_starts = trail.day_starts,
                .last_place = std::nullopt,
                .prints = {}};
  // With no start of a day to go by, the place where the scan stopped has to serve, and it must be
  // set before Start() is asked below.
  if (scan.StartDay() < 0) {
    if (!trail.last_place) {
      return std::nullopt;  // an empty log: nothing to start from but its start
    }
    scan.last_place = trail.last_place;
  }
  struct stat info {};
  if (::fstat(log.fd, &info) != 0 ||
      static_cast<std::uint64_t>(info.st_size) < scan.Start().offset) {
    return std::nullopt;  // cut while it was read
  }
  // This may count bytes appended after the scan ended. That skips nothing, since the next scan
  // starts at Start(), not at this size.
  scan.size = static_cast<std::uint64_t>(info.st_size);
  const std::optional<LogPrints> prints = TakeLogPrints(log.fd, scan.size, scan.Start().offset);
  if (!prints) {
    return std::nullopt;
  }
  scan.prints = *prints;
  // This run's scan goes in first, so the limit on the number of scans below can only shut out
  // those of other days.
  LogState state{.log_path = visit.log_path, .file = files::IdentityOf(info), .scans = {scan}};
  // The scans of other days (the other program's, another window) stay
  // while they are of the same file and of a window that ends on the same
  // day; a day later they could serve no run.
  if (visit.state && files::SameFile(visit.state->file, state.file)) {
    for (const DaysScan& other : visit.state->scans) {
      if (other.days != days_ && other.days.back() == days_.back() &&
          state.scans.size() < kMaxStateScans) {
        state.scans.push_back(other);
      }
    }
  }
  if (visit.state && *visit.state == state) {
    return std::nullopt;  // nothing new: the file stays as it is
  }
  return WriteStateFile(home_->dir, visit.state_name, FormatLogState(state));
}

RememberedLog OpenRememberedLog(const LogMemory* memory,
                                const std::string& path,
                                LogReading reading,
                                files::FileKinds kinds) {
  RememberedLog opened;
  if (memory == nullptr) {
    opened.log = OpenActivityLog(path, reading, kinds);
    return opened;
  }
  // Begin must come before the opening, whose callback looks at the state in this visit and notes
  // its choice there.
  opened.visit = memory->Begin(path);
  opened.log = OpenActivityLog(path, reading, kinds, [&](int fd, const struct stat& info) {
    return memory->ChooseStart(opened.visit, fd, info);
  });
  memory->Started(opened.visit, opened.log);
  return opened;
}

ScanSummary ScanRememberedLog(const LogMemory* memory,
                              RememberedLog& opened,
                              ScanDays& days,
                              HideList& hide,
                              const CallHandler& on_call,
                              const MalformedHandler& on_malformed) {
  if (memory == nullptr) {
    return ScanActivityLog(*opened.log.reader, days, hide, on_call, on_malformed);
  }
  // Remember runs only after the scan has returned; if the scan throws, the state file is left as
  // it was.
  const ScanSummary summary =
      ScanActivityLog(*opened.log.reader, days, hide, on_call, on_malformed, &opened.visit.trail);
  // A state that cannot be written costs the next run a full read, no more.
  (void)memory->Remember(opened.visit, opened.log);
  return summary;
}

std::vector<std::string> StateLines(const std::optional<StateHome>& home,
                                    const ScanDays& days,
                                    const std::vector<std::string>& log_paths) {
  if (!home) {
    return {
        "state: none is kept, since neither STATE_DIRECTORY, XDG_STATE_HOME nor HOME names a "
        "directory: each run reads the logs whole"};
  }
  std::vector<std::string> lines = {"state: " + home->dir + " (from " + home->whence + "), " +
                                    StateHomeWritable(home->dir)};
  const LogMemory memory(home, days);
  for (const std::string& path : log_paths) {
    lines.push_back("state: " + NextStartText(memory, path));
  }
  return lines;
}

std::string NextStartText(const LogMemory& memory, const std::string& path) {
  const std::string name = FileNameOf(path);
  const auto whole = [&](const std::string& why) {
    return "the next run reads " + name + " whole: " + why;
  };
  struct stat info {};
  // A failed stat is not reported here; it falls through to the checks below.
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return "the next run reads " + name +
           " as it comes: a log that is no regular file keeps no state";
  }
  LogMemory::Visit visit = memory.Begin(path);
  if (!visit.state) {
    return whole(visit.why_whole);
  }
  // O_NONBLOCK keeps the open from waiting should a FIFO stand at the path by now; the fstat below
  // then looks at what was really opened, whatever the earlier stat saw.
  const files::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return whole("it cannot be looked at as a regular file");
  }
  const std::optional<LogResume> start = memory.ChooseStart(visit, fd.get(), info);
  if (!start) {
    return whole(visit.why_whole);
  }
  // Not null here: ChooseStart gives a start only when it has found a scan of these same days in
  // this state.
  const DaysScan& scan = *ScanOf(*visit.state, memory.days());
  const int day = scan.StartDay();
  const std::string where = "the next run reads " + name + " from byte " +
                            Grouped(start->place.offset) + " (line " +
                            Grouped(static_cast<std::uint64_t>(start->place.lines) + 1) + ")";
  if (day >= 0) {
    return where + ", where " + scan.days[static_cast<std::size_t>(day)] + " began";
  }
  return where + ", where the last run stopped: no record of " + DaysText(scan.days) +
         " stands before it";
}

}  // namespace vh::board
