#include "vespholo/check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

#include "board/activity_log.h"
#include "board/hide_list.h"
#include "board/log_memory.h"
#include "board/log_pattern.h"
#include "platform/display/cp437.h"
#include "platform/failure/caught_failure.h"
#include "platform/failure/run_error.h"
#include "platform/files/place/dos_path.h"
#include "platform/files/place/file_names.h"
#include "platform/files/place/file_place.h"
#include "platform/files/place/find_any_case.h"
#include "platform/files/writing/byte_sink.h"
#include "platform/files/writing/replacing_writer.h"
#include "platform/system/exit_status.h"
#include "platform/system/process.h"
#include "platform/terminal/headless/headless_backend.h"
#include "platform/text/phrases.h"
#include "vespholo/bulletin_run.h"
#include "vespholo/last_record.h"
#include "vespholo/program_state.h"

namespace vh::app {
namespace {

// Takes the bulletin's bytes and lets them go: the check writes nothing.
class DiscardingSink : public files::ByteSink {
 public:
  void Write(std::string_view) override {}
  void Commit() override {}
};

// What a run's own steps did on the board's files, writing nothing.
struct CheckedRun {
  BulletinRunFindings facts;
  bool bulletin_written = false;       // a run would put a new bulletin in place
  std::optional<std::string> failure;  // the cause a run would end with
};

// What was found at the path of one log.
struct LogLook {
  std::string facts;                  // the line's text after the log's name
  std::optional<std::string> newest;  // the date of its last record
  long long lfs_as_data = 0;          // LFs of a CR LF log read as part of a line
};

// The logs' lines, and the date of each one's last record.
struct LogsSeen {
  std::vector<std::string> lines;
  std::vector<std::string> newest;
};

void Append(std::vector<std::string>& lines, std::vector<std::string> more) {
  lines.insert(lines.end(), std::make_move_iterator(more.begin()),
               std::make_move_iterator(more.end()));
}

// The bulletin's sink of a check: the path looked at as a run's writer
// would, nothing written.
std::unique_ptr<files::ByteSink> LookAtBulletin(const std::string& path) {
  files::CheckReplaceable(path, "bulletin");
  return std::make_unique<DiscardingSink>();
}

// The run's steps, as a run takes them, writing nothing. Every failure a
// run would end on is kept as its cause, as a run would tell it; an
// interruption is thrown.
CheckedRun RunStepsWritingNothing(const std::string& config_path,
                                  const Environment& env,
                                  const BulletinRunWay& way) {
  terminal::HeadlessBackend backend;
  ProgramState state(backend, env);
  CheckedRun run;
  try {
    RunBulletinSteps(state, config_path, way, run.facts);
  } catch (...) {
    run.failure = CaughtCause();
  }
  run.bulletin_written = state.bulletin_written;
  return run;
}

std::string PathLine(const char* label, const std::string& value) {
  if (value.empty()) {
    return std::string(label) + ": empty";
  }
  const auto hint = files::DosPathHint(value);
  return std::string(label) + ": " + Quote(value) +
         (hint ? ", which " + std::string(*hint) : std::string(", a Linux path"));
}

// The BBS name and the hide list's entry are the board's text, in code
// page 437, and shown decoded as the statistics show it.
std::vector<std::string> ConfigurationLines(const std::string& config_path,
                                            const BulletinRunFindings& facts,
                                            TerminalCharset charset) {
  if (config_path.empty()) {
    return {"configuration file: no path given"};
  }
  std::vector<std::string> lines = {
      "configuration file: " + files::AbsolutePath(config_path) +
      (facts.config_read ? "" : ", cannot be read (see the last line)")};
  if (facts.config_read) {
    lines.push_back(PathLine("bulletin path", facts.config.bulletin_path));
    lines.push_back("BBS name: " +
                    Quote(display::Cp437ForTerminal(facts.config.bbs_name, charset)));
    lines.push_back(PathLine("activity log path", facts.config.log_path));
  }
  return lines;
}

const char* LineEndsText(board::LogLineEnds line_ends) {
  return line_ends == board::LogLineEnds::kLf ? ", LF line ends (each read as CR LF)"
                                              : ", CR LF line ends";
}

LogLook OnlyFacts(std::string facts) {
  return {.facts = std::move(facts), .newest = std::nullopt, .lfs_as_data = 0};
}

// What is found at the path of a log: its size, line ends (those the run
// found, when it opened the log), the date of its last record, and the
// LFs that a CR LF log holds as data.
LogLook LookAtLog(const std::string& path, bool opened, board::LogLineEnds opened_ends) {
  // Found as a run finds it, its links followed by the same rule.
  const files::FilePlaceResult located = files::LocateFile(path);
  if (!located.refusal.empty()) {
    return OnlyFacts("not read: " + located.refusal);
  }
  if (located.error == EISDIR) {
    return OnlyFacts(files::AbsolutePath(path) + " is a directory");
  }
  if (!located.place || !located.place->exists) {
    LogLook look = OnlyFacts(std::string("not found (") +
                             std::strerror(located.place ? ENOENT : located.error) + ")");
    if (const std::optional<std::string> other = board::LogInOtherCase(path, false)) {
      look.facts += "; " + *other;
    }
    return look;
  }
  const struct stat& info = located.place->info;
  if (!S_ISREG(info.st_mode)) {
    // Opening it could wait for a writer, reading it take the writer's data.
    return OnlyFacts(std::string(files::SpecialFileKind(info.st_mode)) +
                     ": a run would read it as it comes");
  }
  LogLook look = OnlyFacts("found, " + Plural(info.st_size, "byte", "bytes"));
  try {
    const board::LogLineEnds line_ends =
        opened ? opened_ends
               : board::OpenActivityLog(path, board::LogReading::kMapped,
                                        files::FileKinds::kRegularOnly)
                     .line_ends;
    look.facts += LineEndsText(line_ends);
    look.newest = LastRecordDate(path, static_cast<std::uint64_t>(info.st_size), line_ends);
    look.facts += look.newest ? ", last record dated " + *look.newest : ", no call record in it";
    if (line_ends == board::LogLineEnds::kCrLf) {
      look.lfs_as_data = board::CountLfsReadAsData(path);
    }
  } catch (const RunError& error) {
    if (error.kind() == ErrorKind::kInterrupted) {
      throw;
    }
    look.facts += std::string(", but ") + error.what();
  }
  return look;
}

// The line for a CR LF log with lines that end in LF alone, after `label`.
std::optional<std::string> MixedLineEndsLine(const std::string& label, long long lfs_as_data) {
  if (lfs_as_data == 0) {
    return std::nullopt;
  }
  return label + ": " + Plural(lfs_as_data, "line ends", "lines end") +
         " in LF alone, not CR LF; a run ends lines at CR only, so the line after " +
         (lfs_as_data == 1 ? "it" : "each of them") + " is read as part of the line before";
}

// A node log's calls of today, as the scan that counted them left them.
std::string NodeCallsText(const std::vector<board::NodeLog>& nodes,
                          const std::string& path,
                          bool hide_list_read) {
  const auto node = std::find_if(nodes.begin(), nodes.end(),
                                 [&](const board::NodeLog& log) { return log.path == path; });
  if (node == nodes.end() || !node->scanned) {
    return "not counted (see the last line)";
  }
  const long hidden = node->summary.hidden;
  const long calls = node->calls + hidden;
  return std::to_string(calls) + (hide_list_read
                                      ? ", " + std::to_string(hidden) + " of them hidden"
                                      : std::string(", not checked against the hide list"));
}

// Each node log a pattern matched, with its own calls of today (from
// `counted`, the scan that counted them).
LogsSeen NodeLogLines(const std::string& pattern,
                      const BulletinRunFindings& facts,
                      const BulletinRunFindings& counted,
                      bool hide_list_read) {
  LogsSeen seen;
  const std::vector<std::string> paths = board::FindActivityLogs(pattern).paths;
  if (paths.empty()) {
    std::string line = "activity log: a pattern of node logs that matches no regular file";
    if (const std::optional<std::string> other = board::LogInOtherCase(pattern, true)) {
      line += "; " + *other;
    }
    seen.lines.push_back(line);
    return seen;
  }
  seen.lines.push_back("activity log: a pattern of node logs that matches " +
                       Plural(static_cast<long>(paths.size()), "file", "files") +
                       ", each scanned on its own, the rows merged by log-on time");
  for (const std::string& path : paths) {
    const auto node = std::find_if(facts.nodes.begin(), facts.nodes.end(),
                                   [&](const board::NodeLog& log) { return log.path == path; });
    if (node != facts.nodes.end() && !node->left_out.empty()) {
      seen.lines.push_back("node log " + Quote(path) +
                           ": left out of the bulletin: " + node->left_out);
      continue;
    }
    const bool opened = node != facts.nodes.end() && node->opened;
    const LogLook look =
        LookAtLog(path, opened, opened ? node->line_ends : board::LogLineEnds::kCrLf);
    seen.lines.push_back("node log " + Quote(path) + ": " + look.facts +
                         "; calls of today: " + NodeCallsText(counted.nodes, path, hide_list_read));
    if (const auto mixed =
            MixedLineEndsLine("mixed line ends in " + Quote(path), look.lfs_as_data)) {
      seen.lines.push_back(*mixed);
    }
    if (look.newest) {
      seen.newest.push_back(*look.newest);
    }
  }
  return seen;
}

LogsSeen LogLines(const std::string& path,
                  const BulletinRunFindings& facts,
                  const BulletinRunFindings& counted,
                  bool hide_list_read) {
  if (path.empty()) {
    return {.lines = {"activity log: no path given"}, .newest = {}};
  }
  if (facts.logs.pattern) {
    return NodeLogLines(path, facts, counted, hide_list_read);
  }
  const LogLook look = LookAtLog(path, facts.log_opened, facts.line_ends);
  LogsSeen seen{.lines = {"activity log: " + look.facts}, .newest = {}};
  if (const auto mixed = MixedLineEndsLine("mixed line ends", look.lfs_as_data)) {
    seen.lines.push_back(*mixed);
  }
  if (look.newest) {
    seen.newest.push_back(*look.newest);
  }
  return seen;
}

std::string TodayLine(const system::Date& today) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char zone[64] = "";
  std::strftime(zone, sizeof zone, "%Z", &local);
  const char* tz = std::getenv("TZ");
  return "today: " + system::DateText(today) + " by this machine's clock, time zone " + zone +
         (tz != nullptr ? " (TZ=" + std::string(tz) + ")" : std::string(" (TZ not set)")) +
         "; the board's clock must agree";
}

// A line when the newest of the logs' last records is not of today: a log
// the BBS no longer writes, or a board whose clock or zone is not this
// machine's, gives a bulletin that never changes.
std::optional<std::string> NewestCallLine(const std::vector<std::string>& dates,
                                          const system::Date& today,
                                          bool pattern) {
  std::optional<std::string> newest;
  std::optional<long> newest_days;
  for (const std::string& date : dates) {
    const std::optional<long> days = DaysBefore(date, today);
    if (!newest || (days && (!newest_days || *days < *newest_days))) {
      newest = date;
      newest_days = days;
    }
  }
  if (!newest || newest_days == 0) {
    return std::nullopt;
  }
  const std::string line = "newest call: " + *newest + ", ";
  if (!newest_days) {
    return line + "no day of the calendar (does the BBS write its dates as MM/DD/YY?)";
  }
  if (*newest_days < 0) {
    return line + Plural(-*newest_days, "day", "days") +
           " after today (do the BBS's clock and TZ agree with this machine's?)";
  }
  return line + Plural(*newest_days, "day", "days") + " ago (is the BBS writing " +
         (pattern ? "these logs" : "this log") +
         "? do its clock and TZ agree with this machine's?)";
}

// The calls of today: those of the run, or, where the run ended before
// its scan did (at the bulletin, at a hide list it could not read), those
// of the scan that read on.
std::string CallsLine(const CheckedRun& run, const CheckedRun* recount, bool hide_list_read) {
  const BulletinRunFindings& facts = recount != nullptr ? recount->facts : run.facts;
  std::string line = "calls of today: ";
  if (!facts.log_stream.empty()) {
    return line + "not counted: a run reads the log as it comes";
  }
  if (!facts.log_opened) {
    return line + "not counted (see the last line)";
  }
  const long calls = facts.calls + facts.hidden;
  line += std::to_string(calls);
  line += hide_list_read ? ", " + std::to_string(facts.hidden) + " of them hidden by the hide list"
                         : std::string(", not checked against the hide list (see the last line)");
  const std::optional<std::string>& stopped = recount != nullptr ? recount->failure : run.failure;
  if (!facts.scanned) {
    line += stopped && stopped != run.failure ? ", before the scan stopped: " + *stopped
                                              : std::string(
                                                    ", before the scan stopped (see the "
                                                    "last line)");
  } else if (facts.call_on_line && calls == 0) {
    line += "; a call of today is still on line";
  }
  return line;
}

std::string HideListLine(const std::string& dir, TerminalCharset charset) {
  const std::string found = files::FindFileAnyCase(dir, board::kHideListName);
  struct stat info {};
  if (::lstat(found.c_str(), &info) != 0) {
    return "hide list: missing: no " + std::string(board::kHideListName) + " in " +
           files::AbsolutePath(dir) +
           " in any case; a run fails on a day with calls (an empty one hides nobody)";
  }
  std::string line = "hide list: " + files::AbsolutePath(found);
  try {
    board::HideList hide(dir);
    const str::Text& entry = hide.Entry();
    line += entry.empty() ? ", empty first line: hides nobody"
                          : ", hides callers whose name starts with " +
                                Quote(display::Cp437ForTerminal(entry, charset)) + " in any case";
  } catch (const RunError& error) {
    if (error.kind() == ErrorKind::kInterrupted) {
      throw;
    }
    line += std::string(", but ") + error.what();
  }
  return line;
}

// The directory the bulletin is written in, and whether a run may make it
// there.
std::string BulletinDirectoryLine(const std::string& dir, bool& usable) {
  std::string line = "bulletin directory: " + files::AbsolutePath(dir);
  usable = false;
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0) {
    return line + " cannot be used: " + std::strerror(errno);
  }
  if (!S_ISDIR(info.st_mode)) {
    return line + " is not a directory";
  }
  if (faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return line + " exists, but this user may not write in it: " + std::strerror(errno);
  }
  usable = true;
  return line + " exists and this user may write in it";
}

std::vector<std::string> BulletinLines(const std::string& path) {
  if (path.empty()) {
    return {"bulletin: no path given"};
  }
  // The path line has said what a DOS path needs; what it would name here
  // means nothing.
  if (files::LooksLikeDosPath(path)) {
    return {};
  }
  const std::filesystem::path target = files::ReplacementTarget(path);
  std::string dir = target.parent_path().string();
  if (dir.empty()) {
    dir = ".";
  }
  bool usable = false;
  std::vector<std::string> lines = {BulletinDirectoryLine(dir, usable)};
  const char* not_there = usable ? " does not exist yet; the first run with calls makes it"
                                 : " does not exist, and a run cannot make it there (see the "
                                   "line above)";
  std::string line = "bulletin: " + files::AbsolutePath(path);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    line += not_there;
  } else if (S_ISLNK(info.st_mode)) {
    line += " is a symbolic link to " + target.string();
    if (::stat(path.c_str(), &info) != 0) {
      line += std::string(", which") + not_there;
    }
  } else if (S_ISREG(info.st_mode)) {
    line += " is a file of " + Plural(info.st_size, "byte", "bytes") + ", not a link";
  } else if (S_ISDIR(info.st_mode)) {
    line += " is a directory";
  } else {
    line += " is not a regular file";
  }
  lines.push_back(line);
  return lines;
}

// The lines before the verdict, one for each thing a run meets.
std::vector<std::string> ReportLines(const std::string& config_path,
                                     const Environment& env,
                                     const CheckedRun& run,
                                     const CheckedRun* recount) {
  const BulletinRunFindings& facts = run.facts;
  const bool hide_list_read = !facts.hide_list_cause;
  std::vector<std::string> lines = ConfigurationLines(config_path, facts, env.charset);
  LogsSeen logs;
  if (facts.config_read) {
    logs = LogLines(facts.config.log_path, facts, recount != nullptr ? recount->facts : facts,
                    hide_list_read);
    Append(lines, std::move(logs.lines));
    if (facts.log_opened || facts.logs.pattern || !facts.log_stream.empty()) {
      Append(lines, board::StateLines(env.state_home, board::ScanDays::Today(*env.clock),
                                      facts.logs.paths));
    }
  }
  const system::Date today = env.clock->Today();
  lines.push_back(TodayLine(today));
  if (const auto newest = NewestCallLine(logs.newest, today, facts.logs.pattern)) {
    lines.push_back(*newest);
  }
  if (facts.config_read) {
    lines.push_back(CallsLine(run, recount, hide_list_read));
  }
  lines.push_back(HideListLine(env.working_dir, env.charset));
  if (facts.config_read) {
    Append(lines, BulletinLines(facts.config.bulletin_path));
  }
  return lines;
}

std::string VerdictLine(const CheckedRun& run) {
  if (run.failure) {
    return "result: a run would fail: " + *run.failure;
  }
  if (!run.facts.log_stream.empty()) {
    return "result: a run would read the activity log as it comes; what it brings decides the "
           "bulletin";
  }
  if (run.bulletin_written) {
    return "result: a run would write the bulletin with " +
           Plural(run.facts.calls, "call", "calls");
  }
  return "result: a run would find no calls of today to show and leave the bulletin as it is";
}

}  // namespace

RunOutcome CheckConfiguration(const std::string& config_path, const Environment& env) {
  try {
    const CheckedRun run = RunStepsWritingNothing(
        config_path, env, {.open_bulletin = LookAtBulletin, .streams = StreamLogs::kLeave});
    // A run ends at the first call of today where the bulletin cannot be
    // written or the hide list read: the calls are counted by the same
    // steps reading on without the bulletin (whose own lines tell what a
    // run meets there) and, when it was the cause, without the hide list.
    std::optional<CheckedRun> recount;
    if (run.failure && run.facts.log_opened && !run.facts.scanned) {
      recount = RunStepsWritingNothing(
          config_path, env,
          {.open_bulletin = [](const std::string&) { return std::make_unique<DiscardingSink>(); },
           .streams = StreamLogs::kLeave,
           .unreadable_hide_list = run.facts.hide_list_cause
                                       ? board::UnreadableHideList::kHidesNobody
                                       : board::UnreadableHideList::kEndsTheRun});
    }
    std::vector<std::string> lines =
        ReportLines(config_path, env, run, recount ? &*recount : nullptr);
    lines.push_back(VerdictLine(run));
    RunOutcome outcome;
    outcome.status = run.failure ? system::kExitError : system::kExitOk;
    for (const std::string& line : lines) {
      outcome.report += PrintableCause(line, env.charset) + "\n";
    }
    return outcome;
  } catch (...) {
    // An interruption, as a rule: every failure a run would end on is in
    // the report.
    return system::FailedOutcome(CaughtFailure(), env.charset);
  }
}

}  // namespace vh::app
