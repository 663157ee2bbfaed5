#include "stats/stats_run.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "board/board_road.h"
#include "board/call_order.h"
#include "board/log_memory.h"
#include "board/output_path.h"
#include "platform/failure/caught_failure.h"
#include "platform/files/place/file_names.h"
#include "platform/files/spool/spool.h"
#include "platform/files/writing/replacing_writer.h"
#include "platform/files/writing/stream_writer.h"
#include "platform/system/exit_status.h"
#include "platform/text/phrases.h"
#include "stats/call_json.h"
#include "stats/call_tally.h"
#include "stats/last_calls.h"
#include "stats/stats_html.h"
#include "stats/stats_pages.h"
#include "stats/stats_summary.h"
#include "stats/stats_window.h"

namespace vh::stats {
namespace {

// An output the command line asks for.
struct Output {
  enum class Kind { kJson, kDaily, kHours, kTop, kHtml };
  Kind kind;
  std::string path;
  const char* role;
  bool to_standard_output() const { return kind == Kind::kJson && path == "-"; }
};

std::vector<Output> OutputsOf(const StatsOptions& options) {
  std::vector<Output> outputs;
  const struct {
    const std::optional<std::string>& path;
    Output::Kind kind;
    const char* role;
  } kAsked[] = {{options.json, Output::Kind::kJson, kJsonRole},
                {options.daily, Output::Kind::kDaily, kDailyRole},
                {options.hours, Output::Kind::kHours, kHoursRole},
                {options.top, Output::Kind::kTop, kTopRole},
                {options.html, Output::Kind::kHtml, kHtmlRole}};
  for (const auto& asked : kAsked) {
    if (asked.path) {
      outputs.push_back({asked.kind, *asked.path, asked.role});
    }
  }
  return outputs;
}

// Where the calls wait for the logs to be read, and in what order: by day,
// within a day in log order, for several logs merged by log-on time as the
// bulletin's rows. Every call's JSON line in the spool, when the JSON is
// asked for; today's last calls, when the web page is.
struct CallLines {
  files::Spool* json = nullptr;
  bool today = false;
  board::CallOrder order = board::CallOrder::kLogOrder;
};

// What the scan of one log gathered. Its calls' lines go to the run's
// spools some at a time, to be written in their order once every log is
// read.
struct LogHarvest {
  LogHarvest(std::string log_name, std::size_t days, const CallLines& call_lines)
      : name(std::move(log_name)), tally(days), lines(call_lines) {
    if (lines.json != nullptr) {
      json.emplace(*lines.json);
    }
    if (lines.today) {
      today.emplace(kMaxTodayRows);
    }
  }

  void Take(const board::CallRecord& call,
            std::size_t log,
            std::uint64_t number,
            const StatsWindow& window) {
    tally.Add(call);
    const bool of_today = today && static_cast<std::size_t>(call.day) + 1 == window.days.size();
    if (!json && !of_today) {
      return;
    }
    const std::string key = board::CallOrderKey(lines.order, call, log, number);
    if (json) {
      json->Add(key, CallJson(call, window.days[static_cast<std::size_t>(call.day)], name));
    }
    if (of_today) {
      today->Add(key, call);
    }
  }
  // The log is read: the rest of its JSON lines go to the spool.
  void End() {
    if (json) {
      json->Flush();
    }
  }
  void Malformed(const board::MalformedRecord& record) {
    if (malformed++ == 0) {
      first = record;
    }
  }

  std::string name;  // the log's file name, without its directory
  CallTally tally;
  long malformed = 0;
  std::optional<board::MalformedRecord> first;
  CallLines lines;
  std::optional<files::SpoolBatch> json;  // JSON lines on their way to the spool
  std::optional<LastCalls> today;         // today's last calls, for the web page
};

std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// Everything a run learns, as far as it got (for --check): what the road
// through the board found, and what each log's calls gave.
struct StatsRunFindings : board::BoardRoadFindings {
  std::vector<LogHarvest> harvests;
};

class StatsRun {
 public:
  StatsRun(const StatsOptions& options, const StatsEnvironment& env)
      : options_(options),
        env_(env),
        window_(StatsWindow::Ending(env.clock->Today(), options.days)),
        outputs_(OutputsOf(options)) {}

  const StatsWindow& window() const { return window_; }
  const std::vector<Output>& outputs() const { return outputs_; }
  const StatsRunFindings& facts() const { return facts_; }
  std::string_view bbs_name() const { return facts_.config.bbs_name; }

  // Reads the configuration, checks every output's path and scans the logs.
  void Read() {
    const CallLines lines{.json = options_.json ? &json_ : nullptr,
                          .today = options_.html.has_value(),
                          .order = board::CallOrder::kLogOrder};
    board::BoardRoadWay road{
        .config_path = options_.config_path,
        .working_dir = env_.working_dir,
        .unreadable_hide_list = board::UnreadableHideList::kEndsTheRun,
        .streams = board::StreamLogs::kRead,
        .state_home = options_.check ? std::nullopt : env_.state_home,
        .on_logs_found =
            [&](const board::BoardRoadFindings& found) {
              CheckOutputPaths();
              // A day's calls of several logs are merged by log-on time, as
              // the bulletin's rows are.
              CallLines these = lines;
              if (found.logs.pattern) {
                these.order = board::CallOrder::kByLogOnTime;
              }
              for (const std::string& path : found.logs.paths) {
                facts_.harvests.emplace_back(FileName(path), window_.days.size(), these);
              }
            },
        .on_logs_read = {},
        .handlers = {},
    };
    road.handlers.on_call = [&](std::size_t log, std::uint64_t number,
                                const board::CallRecord& call) {
      facts_.harvests[log].Take(call, log, number, window_);
    };
    road.handlers.on_log_end = [&](std::size_t log) { facts_.harvests[log].End(); };
    road.handlers.on_malformed = [&](std::size_t log, const board::MalformedRecord& record) {
      facts_.harvests[log].Malformed(record);
    };
    // A log read again from its start gathers again from nothing (it had
    // handed on no call yet, so the spool holds none of it).
    road.handlers.on_restart = [&](std::size_t log) {
      LogHarvest& harvest = facts_.harvests[log];
      harvest = LogHarvest(harvest.name, window_.days.size(), harvest.lines);
    };
    board::TakeBoardRoad(road, board::ScanDays::Window(window_.days), facts_);
  }

  CallTally Tally() const {
    CallTally tally(window_.days.size());
    for (const LogHarvest& harvest : facts_.harvests) {
      tally.Merge(harvest.tally);
    }
    return tally;
  }

  // The stderr line about the records left out, or empty.
  std::string MalformedNote() const {
    long count = 0;
    const LogHarvest* first = nullptr;
    for (const LogHarvest& harvest : facts_.harvests) {
      count += harvest.malformed;
      if (first == nullptr && harvest.malformed > 0) {
        first = &harvest;
      }
    }
    if (count == 0) {
      return {};
    }
    const std::string where =
        first->name + " line " + std::to_string(first->first->line) + ": " + first->first->cause;
    return count == 1 ? "1 record could not be read: " + where
                      : std::to_string(count) + " records could not be read; the first: " + where;
  }

  // Each output's bytes: the display files whole, the JSON line by line
  // (once: its lines leave the spool as they are written).
  void WriteOutput(const Output& output, const CallTally& tally, files::ByteSink& sink) {
    const std::string_view bbs_name = facts_.config.bbs_name;
    switch (output.kind) {
      case Output::Kind::kJson:
        json_.ForEach([&](std::string_view, std::string_view line) {
          sink.Write(line);
          sink.Write("\n");
        });
        return;
      case Output::Kind::kDaily:
        sink.Write(DailyPage(bbs_name, window_, tally));
        return;
      case Output::Kind::kHours:
        sink.Write(HoursPage(bbs_name, window_, tally));
        return;
      case Output::Kind::kTop:
        sink.Write(TopPage(bbs_name, window_, tally, static_cast<std::size_t>(options_.top_count)));
        return;
      case Output::Kind::kHtml: {
        const StatsPageFacts page{.bbs_name = bbs_name,
                                  .window = window_,
                                  .tally = tally,
                                  .top_count = static_cast<std::size_t>(options_.top_count),
                                  .made = env_.made != 0 ? env_.made : std::time(nullptr),
                                  .callers_page = options_.callers_page};
        LastCalls today(kMaxTodayRows);
        for (const LogHarvest& harvest : facts_.harvests) {
          today.Merge(*harvest.today);
        }
        sink.Write(StatsPageTop(page));
        for (const board::CallRecord& call : today.InOrder()) {
          sink.Write(TodayRow(call));
        }
        sink.Write(StatsPageEnd(page));
        return;
      }
    }
  }

 private:
  // No output may be one of the board's files, the bulletin or another
  // output: each would replace the other.
  void CheckOutputPaths() const {
    const std::vector<std::string> node_logs =
        facts_.logs.pattern ? facts_.logs.paths : std::vector<std::string>{};
    for (const Output& output : outputs_) {
      if (output.to_standard_output()) {
        continue;
      }
      std::vector<board::OutputFile> others;
      if (!facts_.config.bulletin_path.empty()) {
        others.push_back({.path = facts_.config.bulletin_path, .role = "bulletin"});
      }
      for (const Output& other : outputs_) {
        if (&other != &output && !other.to_standard_output()) {
          others.push_back({.path = other.path, .role = other.role});
        }
      }
      board::CheckOutputPath({.path = output.path, .role = output.role}, facts_.config,
                             options_.config_path, env_.working_dir, node_logs, others);
    }
  }

  const StatsOptions& options_;
  const StatsEnvironment& env_;
  StatsWindow window_;
  std::vector<Output> outputs_;
  StatsRunFindings facts_;
  files::Spool json_;  // the calls' JSON lines, when asked for
};

// Writes every output, then replaces the files: standard output first, so
// that a failure there (its reader gone) leaves the files as they were.
void WriteOutputs(StatsRun& run,
                  const StatsOptions& options,
                  const StatsEnvironment& env,
                  files::ByteSink& standard_output) {
  const CallTally tally = run.Tally();
  std::vector<std::unique_ptr<files::ReplacingWriter>> files;
  for (const Output& output : run.outputs()) {
    if (!output.to_standard_output()) {
      files.push_back(std::make_unique<files::ReplacingWriter>(output.path, output.role));
      run.WriteOutput(output, tally, *files.back());
    }
  }
  for (const Output& output : run.outputs()) {
    if (output.to_standard_output()) {
      run.WriteOutput(output, tally, standard_output);
    }
  }
  if (options.summary()) {
    standard_output.Write(SummaryText(run.bbs_name(), run.window(), tally, env.charset));
  }
  standard_output.Commit();
  std::vector<files::ReplacingWriter*> all;
  all.reserve(files.size());
  for (const auto& file : files) {
    all.push_back(file.get());
  }
  files::CommitTogether(all);
}

// The run's reading and its outputs' checks, writing nothing: the cause a
// run would fail with, if any.
std::optional<std::string> ReadWritingNothing(StatsRun& run) {
  try {
    run.Read();
    for (const Output& output : run.outputs()) {
      if (!output.to_standard_output()) {
        files::CheckReplaceable(output.path, output.role);
      }
    }
  } catch (...) {
    return CaughtCause();
  }
  return std::nullopt;
}

// The configuration's lines: the file, and what it names.
std::vector<std::string> ConfigurationLines(const StatsOptions& options,
                                            const StatsRunFindings& facts) {
  std::vector<std::string> lines = {
      "configuration file: " + files::AbsolutePath(options.config_path) +
      (facts.config_read ? "" : ", cannot be read (see the last line)")};
  if (!facts.config_read) {
    return lines;
  }
  lines.push_back("BBS name: " + Quote(facts.config.bbs_name));
  if (!facts.logs.pattern) {
    lines.push_back("activity log: " + Quote(facts.config.log_path));
    return lines;
  }
  lines.push_back("activity log: " + Quote(facts.config.log_path) +
                  ", a pattern of node logs that matches " +
                  std::to_string(facts.logs.paths.size()) + " files");
  for (const std::string& path : facts.logs.paths) {
    lines.push_back("node log: " + Quote(path));
  }
  for (const std::string& line : facts.left_out) {
    lines.push_back("node log left out: " + line);
  }
  return lines;
}

// The window's lines: its days, and what the scan counted in them.
std::vector<std::string> WindowLines(const StatsRun& run, const StatsEnvironment& env) {
  std::vector<std::string> lines = {"window: " + WindowText(run.window()) +
                                    ", by this machine's clock"};
  if (run.facts().config_read && !run.facts().logs.paths.empty()) {
    for (std::string& line : board::StateLines(
             env.state_home, board::ScanDays::Window(run.window().days), run.facts().logs.paths)) {
      lines.push_back(std::move(line));
    }
  }
  if (run.facts().scanned) {
    const DayTally total = run.Tally().Total();
    lines.push_back("calls in the window: " + std::to_string(total.calls) + ", and " +
                    std::to_string(run.facts().hidden) + " more hidden by the hide list");
    const std::string note = run.MalformedNote();
    lines.push_back("records that could not be read: " + (note.empty() ? "none" : note));
  }
  return lines;
}

// The verdict: the cause a run would fail with, or what it would write.
std::string ResultLine(const std::optional<std::string>& failure,
                       const StatsOptions& options,
                       const std::vector<Output>& outputs) {
  if (failure) {
    return "result: a run would fail: " + *failure;
  }
  if (options.summary()) {
    return "result: a run would print the summary";
  }
  std::string result = "result: a run would write the ";
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    result += (k == 0                    ? ""
               : k + 1 == outputs.size() ? " and the "
                                         : ", the ") +
              std::string(outputs[k].role) +
              (outputs[k].to_standard_output() ? " on standard output" : "");
  }
  return result;
}

// What a run would read and write, one line each, and the verdict.
system::RunOutcome Check(StatsRun& run,
                         const StatsOptions& options,
                         const StatsEnvironment& env,
                         files::ByteSink& standard_output) {
  const std::optional<std::string> failure = ReadWritingNothing(run);
  std::vector<std::string> lines = ConfigurationLines(options, run.facts());
  for (std::string& line : WindowLines(run, env)) {
    lines.push_back(std::move(line));
  }
  for (const Output& output : run.outputs()) {
    lines.push_back(std::string(output.role) + ": " +
                    (output.to_standard_output() ? std::string("standard output")
                                                 : files::AbsolutePath(output.path)));
  }
  lines.push_back(ResultLine(failure, options, run.outputs()));
  std::string report;
  for (const std::string& line : lines) {
    report += PrintableCause(line, env.charset) + "\n";
  }
  standard_output.Write(report);
  standard_output.Commit();
  return {.status = failure ? system::kExitError : system::kExitOk, .message = {}, .report = {}};
}

}  // namespace

system::RunOutcome RunStats(const StatsOptions& options,
                            const StatsEnvironment& env,
                            files::ByteSink& standard_output) {
  StatsRun run(options, env);
  try {
    if (options.check) {
      return Check(run, options, env, standard_output);
    }
    run.Read();
    WriteOutputs(run, options, env, standard_output);
    system::RunOutcome outcome;
    for (const std::string& line : run.facts().left_out) {
      outcome.warnings.push_back(PrintableCause(line, env.charset));
    }
    if (const std::string note = run.MalformedNote(); !note.empty()) {
      outcome.warnings.push_back(PrintableCause(note, env.charset));
    }
    return outcome;
  } catch (...) {
    return system::FailedOutcome(CaughtFailure(), env.charset);
  }
}

}  // namespace vh::stats
