#include "stats/stats_run.h"

#include <csignal>

#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "board/board_road.h"
#include "board/call_order.h"
#include "board/output_path.h"
#include "platform/files/place/file_names.h"
#include "platform/files/spool/spool.h"
#include "platform/files/writing/replacing_writer.h"
#include "platform/files/writing/stream_writer.h"
#include "platform/system/exit_status.h"
#include "platform/text/run_error.h"
#include "stats/call_json.h"
#include "stats/call_tally.h"
#include "stats/stats_pages.h"
#include "stats/stats_summary.h"
#include "stats/stats_window.h"

namespace vh::stats {
namespace {

// An output the command line asks for.
struct Output {
  enum class Kind { kJson, kDaily, kHours, kTop };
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
                {options.top, Output::Kind::kTop, kTopRole}};
  for (const auto& asked : kAsked) {
    if (asked.path) {
      outputs.push_back({asked.kind, *asked.path, asked.role});
    }
  }
  return outputs;
}

// Where the calls' JSON lines wait for the logs to be read (none when no
// JSON is asked for), and in what order: by day, within a day in log
// order, for several logs merged by log-on time as the bulletin's rows.
struct JsonLines {
  files::Spool* spool = nullptr;
  board::CallOrder order = board::CallOrder::kLogOrder;
};

// What the scan of one log gathered. Its calls' JSON lines go to the
// run's spool some at a time, to be written in their order once every log
// is read.
struct LogHarvest {
  LogHarvest(std::string log_name, std::size_t days, const JsonLines& json_lines)
      : name(std::move(log_name)), tally(days), json(json_lines) {
    if (json.spool != nullptr) {
      batch.emplace(*json.spool);
    }
  }

  void Take(const board::CallRecord& call,
            std::size_t log,
            std::uint64_t number,
            const StatsWindow& window) {
    tally.Add(call);
    if (batch) {
      batch->Add(board::CallOrderKey(json.order, call, log, number),
                 CallJson(call, window.days[static_cast<std::size_t>(call.day)], name));
    }
  }
  // The log is read: the rest of its JSON lines go to the spool.
  void End() {
    if (batch) {
      batch->Flush();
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
  JsonLines json;
  std::optional<files::SpoolBatch> batch;  // JSON lines on their way to the spool
};

std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// Everything a run learns, as far as it got (for --check): what the road
// through the board learned, and what each log's calls gave.
struct StatsFacts : board::BoardRoadFacts {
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
  const StatsFacts& facts() const { return facts_; }
  std::string_view bbs_name() const { return facts_.config.bbs_name; }

  // Reads the configuration, checks every output's path and scans the logs.
  void Read() {
    const JsonLines json{.spool = options_.json ? &json_ : nullptr,
                         .order = board::CallOrder::kLogOrder};
    board::BoardRoadWay road{
        .config_path = options_.config_path,
        .working_dir = env_.working_dir,
        .unreadable_hide_list = board::UnreadableHideList::kEndsTheRun,
        .streams = board::StreamLogs::kRead,
        .state_home = options_.check ? std::nullopt : env_.state_home,
        .on_logs_found =
            [&](const board::BoardRoadFacts& found) {
              CheckOutputPaths();
              // A day's calls of several logs are merged by log-on time, as
              // the bulletin's rows are.
              JsonLines lines = json;
              if (found.logs.pattern) {
                lines.order = board::CallOrder::kByLogOnTime;
              }
              for (const std::string& path : found.logs.paths) {
                facts_.harvests.emplace_back(FileName(path), window_.days.size(), lines);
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
      harvest = LogHarvest(harvest.name, window_.days.size(), harvest.json);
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
  StatsFacts facts_;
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
  for (const auto& file : files) {
    all.push_back(file.get());
  }
  files::CommitTogether(all);
}

std::string Quote(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// What a run would read and write, one line each, and the verdict.
StatsOutcome Check(StatsRun& run,
                   const StatsOptions& options,
                   const StatsEnvironment& env,
                   files::ByteSink& standard_output) {
  std::optional<std::string> failure;
  try {
    run.Read();
    for (const Output& output : run.outputs()) {
      if (!output.to_standard_output()) {
        files::CheckReplaceable(output.path, output.role);
      }
    }
  } catch (const RunError& error) {
    if (error.kind() == ErrorKind::kInterrupted) {
      throw;
    }
    failure = error.what();
  } catch (const std::bad_alloc&) {
    failure = "out of memory";
  }
  const StatsFacts& facts = run.facts();
  std::vector<std::string> lines;
  lines.push_back("configuration file: " + files::AbsolutePath(options.config_path) +
                  (facts.config_read ? "" : ", cannot be read (see the last line)"));
  if (facts.config_read) {
    lines.push_back("BBS name: " + Quote(facts.config.bbs_name));
    if (!facts.logs.pattern) {
      lines.push_back("activity log: " + Quote(facts.config.log_path));
    } else {
      lines.push_back("activity log: " + Quote(facts.config.log_path) +
                      ", a pattern of node logs that matches " +
                      std::to_string(facts.logs.paths.size()) + " files");
      for (const std::string& path : facts.logs.paths) {
        lines.push_back("node log: " + Quote(path));
      }
      for (const std::string& line : facts.left_out) {
        lines.push_back("node log left out: " + line);
      }
    }
  }
  lines.push_back("window: " + WindowText(run.window()) + ", by this machine's clock");
  if (facts.config_read && !facts.logs.paths.empty()) {
    for (std::string& line : board::StateLines(
             env.state_home, board::ScanDays::Window(run.window().days), facts.logs.paths)) {
      lines.push_back(std::move(line));
    }
  }
  if (facts.scanned) {
    const DayTally total = run.Tally().Total();
    lines.push_back("calls in the window: " + std::to_string(total.calls) + ", and " +
                    std::to_string(facts.hidden) + " more hidden by the hide list");
    const std::string note = run.MalformedNote();
    lines.push_back("records that could not be read: " + (note.empty() ? "none" : note));
  }
  std::vector<std::string> written;
  for (const Output& output : run.outputs()) {
    const bool out = output.to_standard_output();
    lines.push_back(std::string(output.role) + ": " +
                    (out ? std::string("standard output") : files::AbsolutePath(output.path)));
    written.push_back(std::string(output.role) + (out ? " on standard output" : ""));
  }
  std::string result;
  if (failure) {
    result = "a run would fail: " + *failure;
  } else if (options.summary()) {
    result = "a run would print the summary";
  } else {
    result = "a run would write the ";
    for (std::size_t k = 0; k < written.size(); ++k) {
      result += (k == 0 ? "" : k + 1 == written.size() ? " and the " : ", the ") + written[k];
    }
  }
  lines.push_back("result: " + result);
  std::string report;
  for (const std::string& line : lines) {
    report += PrintableCause(line, env.charset) + "\n";
  }
  standard_output.Write(report);
  standard_output.Commit();
  return {.status = failure ? system::kExitError : system::kExitOk, .message = {}, .notes = {}};
}

StatsOutcome Interrupted() {
  system::Interruption interruption = system::PendingInterruption();
  return {.status = interruption.status, .message = std::move(interruption.message), .notes = {}};
}

}  // namespace

StatsOutcome RunStats(const StatsOptions& options,
                      const StatsEnvironment& env,
                      files::ByteSink& standard_output) {
  StatsRun run(options, env);
  const auto failed = [&](std::string_view cause) {
    return StatsOutcome{
        .status = system::kExitError, .message = PrintableCause(cause, env.charset), .notes = {}};
  };
  try {
    if (options.check) {
      return Check(run, options, env, standard_output);
    }
    run.Read();
    WriteOutputs(run, options, env, standard_output);
    StatsOutcome outcome;
    for (const std::string& line : run.facts().left_out) {
      outcome.notes.push_back(PrintableCause(line, env.charset));
    }
    if (const std::string note = run.MalformedNote(); !note.empty()) {
      outcome.notes.push_back(PrintableCause(note, env.charset));
    }
    return outcome;
  } catch (const RunError& error) {
    return error.kind() == ErrorKind::kInterrupted ? Interrupted() : failed(error.what());
  } catch (const files::BrokenPipe&) {
    return {.status = 128 + SIGPIPE, .message = {}, .notes = {}};  // nobody is left to tell
  } catch (const std::bad_alloc&) {
    return failed("out of memory");
  }
}

}  // namespace vh::stats
