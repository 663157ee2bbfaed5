/*
 * Turns the command line into a StatsCommand. Parse answers a lone --help or --version, then walks
 * the arguments, handing options to ReadOption and taking anything else as the configuration file.
 * Bad input is thrown as a UsageError from wherever it is noticed, and ParseStatsCommand turns
 * that into a kBad command with its message. What depends on several arguments is checked after
 * the walk, so their order does not matter.
 */
#include "stats/stats_options.h"

#include <array>
#include <string_view>

#include "board/scan_days.h"
#include "platform/system/argument_reader.h"
#include "platform/text/phrases.h"

namespace vh::stats {
namespace {

// A count of digits only, from lo to hi; nothing else.
std::optional<int> Count(std::string_view text, int lo, int hi) {
  // Four digits at most keep the value at 9999 or below, so the sum cannot overflow an int. "0007"
  // is read as 7, while "00007" is refused for its length.
  if (text.empty() || text.size() > 4) {
    return std::nullopt;
  }
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  if (value < lo || value > hi) {
    return std::nullopt;
  }
  return value;
}

// A file option and where its file goes.
struct FileOption {
  const char* name;
  // A pointer to a member, so that one table and one assignment serve all the file options; a new
  // one needs just its field and a row in the table.
  std::optional<std::string> StatsOptions::*file;
};
constexpr std::array<FileOption, 5> kFileOptions = {{{"--json", &StatsOptions::json},
                                                     {"--daily", &StatsOptions::daily},
                                                     {"--hours", &StatsOptions::hours},
                                                     {"--top", &StatsOptions::top},
                                                     {"--html", &StatsOptions::html}}};

// Uses the same constant as the check in ReadOption, so the message and the limit agree.
std::string DaysWanted() {
  return "a number of days from 1 to " + std::to_string(board::ScanDays::kMaxDays);
}

std::string TopCountWanted() {
  return "a number of callers from 1 to " + std::to_string(kMaxTopCount) +
         " (the list fits one screen)";
}

// A count the option needs, from lo to hi.
int CountValue(system::ArgumentReader& reader,
               const system::Argument& option,
               const std::string& wanted,
               int lo,
               int hi) {
  const std::string value = reader.Value(option, wanted, true);
  const std::optional<int> count = Count(value, lo, hi);
  if (!count) {
    // For --top-count the message reads "--top-count needs a number of callers from 1 to 15 (the
    // list fits one screen), not" and then the quoted value.
    throw system::UsageError(option.name + " needs " + wanted + ", not " + Quote(value));
  }
  return *count;
}

// One option and its value, into the options.
void ReadOption(system::ArgumentReader& reader,
                const system::Argument& option,
                StatsOptions& options) {
  // Returns early because the lookup below does not know this option and would refuse it.
  if (option.Is("--check")) {
    system::ArgumentReader::NoValue(option);
    options.check = true;
    return;
  }
  const FileOption* file = nullptr;
  for (const FileOption& candidate : kFileOptions) {
    if (option.Is(candidate.name)) {
      file = &candidate;
    }
  }
  const bool days = option.Is("--days");
  const bool link = option.Is("--callers-page");
  // Unknown names are refused before any value is read, so the error names the option rather than
  // a missing value. The test also lets the last branch below assume --top-count: an option added
  // here needs a branch of its own there.
  if (file == nullptr && !days && !link && !option.Is("--top-count")) {
    throw system::UsageError(system::UnknownOption(option.name));
  }
  reader.Once(option);
  if (link) {
    options.callers_page = reader.Value(option, "a value", true);
  } else if (file != nullptr) {
    // Setting the field also makes StatsOptions::summary() false, which turns the run from
    // printing a summary to writing outputs.
    options.*(file->file) = reader.Value(option, "a file name");
  } else if (days) {
    options.days =
        CountValue(reader, option, DaysWanted(), 1, static_cast<int>(board::ScanDays::kMaxDays));
  } else {
    options.top_count = CountValue(reader, option, TopCountWanted(), 1, kMaxTopCount);
  }
}

StatsCommand Parse(const std::vector<std::string>& arguments) {
  // Holds only for a lone argument; read as an option beside others, --help would reach ReadOption
  // and be refused as unknown.
  if (arguments.size() == 1 &&
      (system::IsOption(arguments[0], "--help") || system::IsOption(arguments[0], "-h"))) {
    return {.kind = StatsCommand::Kind::kHelp, .options = {}, .error = {}};
  }
  if (arguments.size() == 1 && system::IsOption(arguments[0], "--version")) {
    return {.kind = StatsCommand::Kind::kVersion, .options = {}, .error = {}};
  }
  system::ArgumentReader reader(arguments);
  StatsOptions options;
  std::optional<std::string> config;
  // ReadOption takes an option's value from this same reader, so the value does not come round
  // again as an operand.
  while (const std::optional<system::Argument> argument = reader.Next()) {
    if (argument->option) {
      ReadOption(reader, *argument, options);
    } else {
      system::TakeOperand(config, argument->text, "configuration file");
    }
  }
  options.config_path = system::NeededOperand(config, "configuration file");
  // Waits until the whole line is read, so --callers-page may come before --html.
  if (!options.callers_page.empty() && !options.html) {
    throw system::UsageError("--callers-page needs --html: it is a link on the web page");
  }
  return {.kind = StatsCommand::Kind::kRun, .options = options, .error = {}};
}

}  // namespace

StatsCommand ParseStatsCommand(const std::vector<std::string>& arguments) {
  try {
    // Only usage errors become a kBad command; any other exception passes on to the caller.
    return Parse(arguments);
  } catch (const system::UsageError& error) {
    return {.kind = StatsCommand::Kind::kBad, .options = {}, .error = error.what()};
  }
}

// The limits and defaults are written out by hand here, so a change to kMaxTopCount or to a
// default in StatsOptions has to be repeated in this text.
const char* StatsUsageText() {
  return "Usage: vespholo-stats [OPTION...] CONFIG-FILE\n"
         "The board's calls of the last days from the same activity log, configuration\n"
         "and hide list as vespholo: run in the board's directory, like vespholo.\n"
         "\n"
         "      --days N        the window: today and the N-1 days before it (1 to 366,\n"
         "                      default 7)\n"
         "      --json FILE     every call of the window, one JSON object a line\n"
         "                      (UTF-8; - for standard output)\n"
         "      --daily FILE    a display file: a row a day, calls, minutes, new users,\n"
         "                      uploads, downloads, messages and a bar of the calls\n"
         "      --hours FILE    a display file: the calls by the hour of log-on\n"
         "      --top FILE      a display file: the callers with the most calls\n"
         "      --html FILE     a web page of all of them and today's callers: UTF-8,\n"
         "                      self-contained, charts in SVG, for any width\n"
         "      --callers-page URL  a link from the web page to the bulletin's page\n"
         "                      (vespholo-view --html)\n"
         "      --top-count K   how many callers the top list names (1 to 15, default 10)\n"
         "      --check         tell what a run would read and write, and write nothing\n"
         "  -h, --help          show this text\n"
         "      --version       show the version\n"
         "\n"
         "With no output option it prints a summary: calls per day, the busiest hour\n"
         "and the top five callers. A call belongs to the day its header is dated, as\n"
         "the bulletin decides today; the caller noshow.lst names is left out of all.\n"
         "The display files are the bulletin's kind (code page 437, @-codes, CR LF) and\n"
         "fit one 80 x 24 screen; each output is replaced whole or not at all, as the\n"
         "bulletin is. A window of more than 14 days shows a row for each 7, 14 or 28 days.\n"
         "\n"
         "Exit status: 0 done (records that could not be read are left out and counted\n"
         "in one line on stderr), 1 the run failed and wrote nothing (the cause is on\n"
         "stderr), 2 a bad command line, 128+N stopped by signal N.\n";
}

}  // namespace vh::stats
