#include "stats/stats_options.h"

#include <array>
#include <set>
#include <string_view>

#include "board/scan_days.h"
#include "platform/system/option_value.h"

namespace vh::stats {
namespace {

// A count of digits only, from lo to hi; nothing else.
std::optional<int> Count(std::string_view text, int lo, int hi) {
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

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  StatsCommand Parse() {
    if (arguments_.size() == 1 && (arguments_[0] == "--help" || arguments_[0] == "-h")) {
      return {.kind = StatsCommand::Kind::kHelp, .options = {}, .error = {}};
    }
    if (arguments_.size() == 1 && arguments_[0] == "--version") {
      return {.kind = StatsCommand::Kind::kVersion, .options = {}, .error = {}};
    }
    bool options_ended = false;
    std::optional<std::string> config;
    for (next_ = 0; next_ < arguments_.size();) {
      const std::string& argument = arguments_[next_++];
      if (options_ended || argument == "-" || !argument.starts_with("-")) {
        if (config) {
          return Bad("one configuration file, not \"" + *config + "\" and \"" + argument + "\"");
        }
        config = argument;
        continue;
      }
      if (argument == "--") {
        options_ended = true;
        continue;
      }
      if (!Option(argument)) {
        return Bad(error_);
      }
    }
    if (!config) {
      return Bad("no configuration file given");
    }
    if (config->empty()) {
      return Bad("the configuration file's name is empty");
    }
    if (!options_.callers_page.empty() && !options_.html) {
      return Bad("--callers-page needs --html: it is a link on the web page");
    }
    options_.config_path = *config;
    return {.kind = StatsCommand::Kind::kRun, .options = options_, .error = {}};
  }

 private:
  StatsCommand Bad(std::string error) {
    return {.kind = StatsCommand::Kind::kBad, .options = {}, .error = std::move(error)};
  }

  // One option and its value; false with error_ set when it is wrong.
  bool Option(const std::string& argument) {
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    if (name == "--check") {
      if (equals != std::string::npos) {
        return Fail("--check takes no value");
      }
      options_.check = true;
      return true;
    }
    struct FileOption {
      const char* name;
      std::optional<std::string> StatsOptions::*file;
    };
    static constexpr std::array<FileOption, 5> kFiles = {{{"--json", &StatsOptions::json},
                                                          {"--daily", &StatsOptions::daily},
                                                          {"--hours", &StatsOptions::hours},
                                                          {"--top", &StatsOptions::top},
                                                          {"--html", &StatsOptions::html}}};
    const bool counted = name == "--days" || name == "--top-count";
    const bool link = name == "--callers-page";
    const FileOption* file = nullptr;
    for (const FileOption& candidate : kFiles) {
      if (name == candidate.name) {
        file = &candidate;
      }
    }
    if (!counted && !link && file == nullptr) {
      return Fail("unknown option '" + name + "'");
    }
    if (!seen_.insert(name).second) {
      return Fail(name + " given twice");
    }
    const std::optional<std::string> given = system::TakeOptionValue(argument, arguments_, next_);
    if (!given) {
      return Fail(name + " wants a value");
    }
    const std::string& value = *given;
    if (link) {
      options_.callers_page = value;
      return true;
    }
    if (file != nullptr) {
      if (value.empty()) {
        return Fail(name + " wants a file name");
      }
      options_.*(file->file) = value;
      return true;
    }
    if (name == "--days") {
      const auto days = Count(value, 1, static_cast<int>(board::ScanDays::kMaxDays));
      if (!days) {
        return Fail("--days wants a number of days from 1 to " +
                    std::to_string(board::ScanDays::kMaxDays) + ", not \"" + value + "\"");
      }
      options_.days = *days;
      return true;
    }
    const auto count = Count(value, 1, kMaxTopCount);
    if (!count) {
      return Fail("--top-count wants a number of callers from 1 to " +
                  std::to_string(kMaxTopCount) + " (the list fits one screen), not \"" + value +
                  "\"");
    }
    options_.top_count = *count;
    return true;
  }

  bool Fail(std::string error) {
    error_ = std::move(error);
    return false;
  }

  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  StatsOptions options_;
  std::set<std::string> seen_;
  std::string error_;
};

}  // namespace

StatsCommand ParseStatsCommand(const std::vector<std::string>& arguments) {
  return Parser(arguments).Parse();
}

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
         "bulletin is. A window of more than 15 days shows a row for each 7, 14 or 28 days.\n"
         "\n"
         "Exit status: 0 done (records that could not be read are left out and counted\n"
         "in one line on stderr), 1 the run failed and wrote nothing (the cause is on\n"
         "stderr), 2 a bad command line, 128+N stopped by signal N.\n";
}

}  // namespace vh::stats
