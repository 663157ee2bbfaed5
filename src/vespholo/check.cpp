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
#include <new>
#include <optional>
#include <vector>

#include "board/activity_log.h"
#include "board/hide_list.h"
#include "board/log_pattern.h"
#include "board/log_words.h"
#include "platform/files/byte_sink.h"
#include "platform/files/dos_path.h"
#include "platform/files/file_names.h"
#include "platform/files/file_place.h"
#include "platform/files/find_any_case.h"
#include "platform/files/open_for_reading.h"
#include "platform/files/replacing_writer.h"
#include "platform/files/text_reader.h"
#include "platform/system/exit_status.h"
#include "platform/system/process.h"
#include "platform/terminal/headless/headless_backend.h"
#include "platform/text/run_error.h"
#include "vespholo/bulletin_run.h"
#include "vespholo/program_state.h"

namespace vh::app {
namespace {

// The most of the log's end read to find its last record.
constexpr std::size_t kFirstTail = 64 * 1024;
constexpr std::size_t kMaxTail = 16 * 1024 * 1024;

// Takes the bulletin's bytes and lets them go: the check writes nothing.
class DiscardingSink : public files::ByteSink {
 public:
  void Write(std::string_view) override {}
  void Commit() override {}
};

std::string Quote(std::string_view value) {
  return "\"" + std::string(value) + "\"";
}

std::string Plural(long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string PathLine(const char* label, const std::string& value) {
  if (value.empty()) {
    return std::string(label) + ": empty";
  }
  const auto hint = files::DosPathHint(value);
  return std::string(label) + ": " + Quote(value) +
         (hint ? ", which " + std::string(*hint) : std::string(", a Linux path"));
}

// The date of the last call record in the lines: that of the first dated
// line after a separator, before "READY FOR CALLS".
std::optional<std::string> LastRecordDateIn(files::TextReader& reader) {
  std::optional<std::string> date;
  bool after_separator = false;
  str::Text line;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    if (str::Contains(line, board::kRecordSeparator)) {
      after_separator = true;
    } else if (after_separator && str::Contains(line, board::kReadyForCalls)) {
      after_separator = false;
    } else if (after_separator && board::EndsWithLogDate(line)) {
      date = line.substr(line.size() - board::kLogDateSize);
      after_separator = false;
    }
  }
  return date;
}

// Reads count bytes at offset; fewer only at the end of the file.
std::string ReadAt(int fd, off_t offset, std::size_t count, const std::string& path) {
  std::string bytes(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got =
        ::pread(fd, bytes.data() + done, count - done, offset + static_cast<off_t>(done));
    if (got == 0) {
      break;
    }
    if (got < 0) {
      if (errno == EINTR) {
        system::ThrowIfInterrupted();
        continue;
      }
      const int error = errno;
      throw RunError(ErrorKind::kIoFailed, "cannot read " +
                                               files::QuotedFileName("activity log", path) + ": " +
                                               std::strerror(error));
    }
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

// How many bytes at the start of a tail that begins at `first` (one byte
// before the tail proper, and the one after it) belong to a line end, so
// that the tail starts a line; 0 when it may begin inside one.
std::size_t LineEndAtStart(std::string_view first, board::LogLineEnds line_ends) {
  if (first.empty()) {
    return 0;
  }
  if (first[0] == '\r') {
    return first.size() > 1 && first[1] == '\n' ? 2 : 1;
  }
  return line_ends == board::LogLineEnds::kLf && first[0] == '\n' ? 1 : 0;
}

// The date of the log's last call record, read from its end (a larger
// part of it while none is found, up to kMaxTail) without holding more of
// it than one window at a time.
std::optional<std::string> LastRecordDate(const std::string& path,
                                          std::size_t size,
                                          board::LogLineEnds line_ends) {
  const int fd = files::OpenReadableFile(path, "activity log", files::FileKinds::kRegularOnly);
  struct CloseAtEnd {
    int fd;
    ~CloseAtEnd() { ::close(fd); }
  } close_at_end{fd};
  for (std::size_t tail = kFirstTail;; tail *= 4) {
    // One byte more than the tail, to see whether it starts a line.
    const std::size_t start = size > tail ? size - tail - 1 : 0;
    const bool whole = start == 0;
    const std::size_t skip =
        whole ? 0 : LineEndAtStart(ReadAt(fd, static_cast<off_t>(start), 2, path), line_ends);
    if (::lseek(fd, static_cast<off_t>(start + skip), SEEK_SET) < 0) {
      const int error = errno;
      throw RunError(ErrorKind::kIoFailed, "cannot read " +
                                               files::QuotedFileName("activity log", path) + ": " +
                                               std::strerror(error));
    }
    std::unique_ptr<files::ByteSource> source =
        std::make_unique<files::FdSource>(fd, false, files::QuotedFileName("activity log", path));
    if (line_ends == board::LogLineEnds::kLf) {
      source = std::make_unique<board::LfAsCrLfSource>(std::move(source));
    }
    files::TextReader reader(std::move(source));
    if (!whole && skip == 0 && !reader.AtEnd()) {
      reader.ReadLine();  // the end of a line cut by the tail's start
    }
    const std::optional<std::string> date = LastRecordDateIn(reader);
    if (date || whole || tail >= kMaxTail) {
      return date;
    }
  }
}

// What is found at the path of a log, after "activity log: ": its size,
// line ends (those the run found, when it opened the log) and the date of
// its last record.
std::string LogFileFacts(const std::string& path, bool opened, board::LogLineEnds opened_ends) {
  // Found as a run finds it, its links followed by the same rule.
  const files::FilePlaceResult located = files::LocateFile(path);
  if (!located.refusal.empty()) {
    return "not read: " + located.refusal;
  }
  if (located.error == EISDIR) {
    return files::AbsolutePath(path) + " is a directory";
  }
  if (!located.place || !located.place->exists) {
    return std::string("not found (") + std::strerror(located.place ? ENOENT : located.error) + ")";
  }
  const struct stat& info = located.place->info;
  if (!S_ISREG(info.st_mode)) {
    // Opening it could wait for a writer, reading it take the writer's data.
    return std::string(files::SpecialFileKind(info.st_mode)) + ": a run would read it as it comes";
  }
  std::string line = "found, " + Plural(info.st_size, "byte", "bytes");
  try {
    board::LogLineEnds line_ends = opened_ends;
    if (!opened) {
      line_ends =
          board::OpenActivityLog(path, board::LogReading::kMapped, files::FileKinds::kRegularOnly)
              .line_ends;
    }
    line += line_ends == board::LogLineEnds::kLf ? ", LF line ends (each read as CR LF)"
                                                 : ", CR LF line ends";
    const auto date = LastRecordDate(path, static_cast<std::size_t>(info.st_size), line_ends);
    line += date ? ", last record dated " + *date : ", no call record in it";
  } catch (const RunError& error) {
    if (error.kind() == ErrorKind::kInterrupted) {
      throw;
    }
    line += std::string(", but ") + error.what();
  }
  return line;
}

// The activity log, or for a pattern each node log it matched with its
// own calls of today.
std::vector<std::string> LogLines(const std::string& path, const BulletinRunFacts& facts) {
  if (path.empty()) {
    return {"activity log: no path given"};
  }
  if (!facts.log_pattern) {
    return {"activity log: " + LogFileFacts(path, facts.log_opened, facts.line_ends)};
  }
  std::vector<std::string> lines;
  const std::vector<std::string> paths = board::FindActivityLogs(path).paths;
  lines.push_back(paths.empty() ? std::string("activity log: a pattern of node logs that matches "
                                              "no regular file")
                                : "activity log: a pattern of node logs that matches " +
                                      Plural(static_cast<long>(paths.size()), "file", "files") +
                                      ", each scanned on its own, the rows merged by log-on time");
  for (const std::string& node_path : paths) {
    const auto node =
        std::find_if(facts.nodes.begin(), facts.nodes.end(),
                     [&](const board::NodeLog& log) { return log.path == node_path; });
    const bool opened = node != facts.nodes.end() && node->opened;
    if (node != facts.nodes.end() && !node->left_out.empty()) {
      lines.push_back("node log " + Quote(node_path) +
                      ": left out of the bulletin: " + node->left_out);
      continue;
    }
    std::string line =
        "node log " + Quote(node_path) + ": " +
        LogFileFacts(node_path, opened, opened ? node->line_ends : board::LogLineEnds::kCrLf) +
        "; calls of today: ";
    if (node == facts.nodes.end() || !node->scanned) {
      line += "not counted (see the last line)";
    } else {
      const long hidden = node->summary.hidden;
      line += std::to_string(static_cast<long>(node->calls.size()) + hidden) + ", " +
              std::to_string(hidden) + " of them hidden";
    }
    lines.push_back(line);
  }
  return lines;
}

std::string TodayLine(const system::Clock& clock) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char zone[64] = "";
  std::strftime(zone, sizeof zone, "%Z", &local);
  const char* tz = std::getenv("TZ");
  return "today: " + system::DateText(clock.Today()) + " by this machine's clock, time zone " +
         zone + (tz != nullptr ? " (TZ=" + std::string(tz) + ")" : std::string(" (TZ not set)")) +
         "; the board's clock must agree";
}

std::string CallsLine(const BulletinRunFacts& facts) {
  const long calls = facts.calls + facts.hidden;
  std::string line = "calls of today: ";
  if (!facts.log_stream.empty()) {
    return line + "not counted: a run reads the log as it comes";
  }
  if (!facts.log_opened) {
    return line + "not counted (see the last line)";
  }
  line += std::to_string(calls) + ", " + std::to_string(facts.hidden) +
          " of them hidden by the hide list";
  if (!facts.scanned) {
    line += ", before the scan stopped (see the last line)";
  } else if (facts.call_on_line && calls == 0) {
    line += "; a call of today is still on line";
  }
  return line;
}

std::string HideListLine(const std::string& dir) {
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
    line += entry.empty()
                ? ", empty first line: hides nobody"
                : ", hides callers whose name starts with " + Quote(entry) + " in any case";
  } catch (const RunError& error) {
    if (error.kind() == ErrorKind::kInterrupted) {
      throw;
    }
    line += std::string(", but ") + error.what();
  }
  return line;
}

std::vector<std::string> BulletinLines(const std::string& path) {
  if (path.empty()) {
    return {"bulletin: no path given"};
  }
  const std::filesystem::path target = files::ReplacementTarget(path);
  std::string dir = target.parent_path().string();
  if (dir.empty()) {
    dir = ".";
  }
  std::vector<std::string> lines;
  std::string line = "bulletin directory: " + files::AbsolutePath(dir);
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0) {
    line += std::string(" cannot be used: ") + std::strerror(errno);
  } else if (!S_ISDIR(info.st_mode)) {
    line += " is not a directory";
  } else if (faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    line += std::string(" exists, but this user may not write in it: ") + std::strerror(errno);
  } else {
    line += " exists and this user may write in it";
  }
  lines.push_back(line);
  line = "bulletin: " + files::AbsolutePath(path);
  if (::lstat(path.c_str(), &info) != 0) {
    line += " does not exist yet; the first run with calls makes it";
  } else if (S_ISLNK(info.st_mode)) {
    line += " is a symbolic link to " + target.string();
    if (::stat(path.c_str(), &info) != 0) {
      line += ", which does not exist yet";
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

}  // namespace

RunOutcome CheckConfiguration(const std::string& config_path, const Environment& env) {
  terminal::HeadlessBackend backend;
  ProgramState state(backend, env);
  BulletinRunFacts facts;
  std::optional<std::string> failure;
  std::vector<std::string> lines;
  try {
    try {
      RunBulletinSteps(
          state, config_path,
          [](const std::string& path) {
            files::CheckReplaceable(path, "bulletin");
            return std::make_unique<DiscardingSink>();
          },
          facts, StreamLogs::kLeave);
    } catch (const RunError& error) {
      if (error.kind() == ErrorKind::kInterrupted) {
        throw;
      }
      failure = error.what();
    } catch (const std::bad_alloc&) {
      failure = "out of memory";
    }
    lines.push_back(config_path.empty()
                        ? std::string("configuration file: no path given")
                        : "configuration file: " + files::AbsolutePath(config_path) +
                              (facts.config_read ? "" : ", cannot be read (see the last line)"));
    const board::RunConfig& config = facts.config;
    if (facts.config_read) {
      lines.push_back(PathLine("bulletin path", config.bulletin_path));
      lines.push_back("BBS name: " + Quote(config.bbs_name));
      lines.push_back(PathLine("activity log path", config.log_path));
      for (std::string& line : LogLines(config.log_path, facts)) {
        lines.push_back(std::move(line));
      }
    }
    lines.push_back(TodayLine(*env.clock));
    if (facts.config_read) {
      lines.push_back(CallsLine(facts));
    }
    lines.push_back(HideListLine(env.working_dir));
    if (facts.config_read) {
      for (std::string& line : BulletinLines(config.bulletin_path)) {
        lines.push_back(std::move(line));
      }
    }
  } catch (const RunError&) {
    // Only an interruption comes this far.
    system::Interruption interruption = system::PendingInterruption();
    return {
        .status = interruption.status, .message = std::move(interruption.message), .report = {}};
  }
  RunOutcome outcome;
  if (failure) {
    outcome.status = system::kExitError;
    lines.push_back("result: a run would fail: " + *failure);
  } else if (!facts.log_stream.empty()) {
    lines.push_back(
        "result: a run would read the activity log as it comes; what it brings "
        "decides the bulletin");
  } else if (facts.bulletin_written) {
    lines.push_back("result: a run would write the bulletin with " +
                    Plural(facts.calls, "call", "calls"));
  } else {
    lines.push_back(
        "result: a run would find no calls of today to show and leave the "
        "bulletin as it is");
  }
  for (const std::string& line : lines) {
    outcome.report += PrintableCause(line, env.charset) + "\n";
  }
  return outcome;
}

}  // namespace vh::app
