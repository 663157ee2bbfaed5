#include "view/options.h"

#include "platform/system/option_value.h"

namespace vh::view {

namespace {

// An option that takes a value, and where the value goes.
struct ValueOption {
  const char* name;
  const char* short_name;
  std::string ViewOptions::*field;
  bool file;  // its value names a file, so it may not be empty
};

constexpr ValueOption kValueOptions[] = {
    {"--output", "-o", &ViewOptions::output, true},
    {"--title", nullptr, &ViewOptions::title, false},
    {"--caption", nullptr, &ViewOptions::caption, false},
    {"--stats-page", nullptr, &ViewOptions::stats_page, false},
};

// The option `arg` names ("--title", "--title=T", "-o"), or none.
const ValueOption* ValueOptionOf(std::string_view arg) {
  const std::string_view name = arg.substr(0, arg.find('='));
  for (const ValueOption& option : kValueOptions) {
    if (name == option.name || (option.short_name != nullptr && arg == option.short_name)) {
      return &option;
    }
  }
  return nullptr;
}

// Reads the arguments one at a time into the options, remembering what it
// has seen; each step returns the problem, or an empty string.
class ArgReader {
 public:
  ArgReader(const std::vector<std::string>& args, ViewOptions& options)
      : args_(args), options_(options) {}

  std::string ReadAll() {
    for (next_ = 0; next_ < args_.size();) {
      const std::string& arg = args_[next_++];
      if (std::string problem = Read(arg); !problem.empty()) {
        return problem;
      }
    }
    return {};
  }

  bool input_given() const { return input_given_; }

 private:
  std::string Read(const std::string& arg) {
    if (options_end_ || arg == "-" || arg.empty() || arg[0] != '-') {
      return TakeInput(arg);
    }
    if (arg == "--") {
      options_end_ = true;
    } else if (arg == "-h" || arg == "--help") {
      options_.help = true;
    } else if (arg == "--version") {
      options_.version = true;
    } else if (arg == "--ansi") {
      return TakeFormat(Format::kAnsi, arg);
    } else if (arg == "--html") {
      return TakeFormat(Format::kHtml, arg);
    } else if (arg == "--text") {
      return TakeFormat(Format::kText, arg);
    } else if (const ValueOption* option = ValueOptionOf(arg)) {
      return TakeValue(arg, *option);
    } else {
      return "unknown option " + arg;
    }
    return {};
  }

  std::string TakeInput(const std::string& arg) {
    if (input_given_) {
      return "one display file at a time (\"" + options_.input + "\" and \"" + arg + "\" given)";
    }
    options_.input = arg;
    input_given_ = true;
    return {};
  }

  std::string TakeFormat(Format format, const std::string& name) {
    if (format_given_ && options_.format != format) {
      return "choose one of --ansi, --html and --text (" + name + " given after another)";
    }
    format_given_ = true;
    options_.format = format;
    return {};
  }

  // An option with a value, in the next argument or after "=".
  std::string TakeValue(const std::string& arg, const ValueOption& option) {
    const std::size_t sign = arg.find('=');
    const std::string name = sign == std::string::npos ? arg : arg.substr(0, sign);
    const std::optional<std::string> value = system::TakeOptionValue(arg, args_, next_);
    if (!value) {
      return name + " needs a value";
    }
    if (option.file && value->empty()) {
      return name + " needs a file name";
    }
    options_.*option.field = *value;
    return {};
  }

  const std::vector<std::string>& args_;
  ViewOptions& options_;
  std::size_t next_ = 0;  // the argument after the one being read
  bool format_given_ = false;
  bool options_end_ = false;
  bool input_given_ = false;
};

// What the options ask for together: a file to read, and with the screen
// view neither an output file nor standard input (its keys come from there).
std::string CheckTogether(const ViewOptions& options, bool input_given) {
  if (!input_given) {
    return "no display file given";
  }
  if (options.format != Format::kHtml &&
      (!options.caption.empty() || !options.stats_page.empty())) {
    return std::string(!options.caption.empty() ? "--caption" : "--stats-page") +
           " needs --html: it is for the web page";
  }
  if (options.format == Format::kScreen) {
    if (!options.output.empty()) {
      return "-o needs --ansi, --html or --text: the screen view writes no file";
    }
    if (options.input == "-") {
      return "standard input can be read with --ansi, --html or --text only: the screen view "
             "reads its keys there";
    }
  }
  return {};
}

}  // namespace

std::string ParseViewArgs(const std::vector<std::string>& args, ViewOptions& options) {
  ArgReader reader(args, options);
  if (std::string problem = reader.ReadAll(); !problem.empty()) {
    return problem;
  }
  if (options.help || options.version) {
    return {};
  }
  if (std::string problem = CheckTogether(options, reader.input_given()); !problem.empty()) {
    return problem;
  }
  if (options.output.empty() && options.format != Format::kScreen) {
    // assign(1, '-'), not = "-": GCC 12 takes a one-character literal assigned
    // here for an overlapping copy (-Wrestrict).
    options.output.assign(1, '-');
  }
  return {};
}

const char* ViewUsageText() {
  return "Usage: vespholo-view FILE                show a display file as the BBS shows it\n"
         "       vespholo-view --ansi [-o OUT] FILE  write it as ANSI art\n"
         "       vespholo-view --html [-o OUT] FILE  write it as a web page\n"
         "       vespholo-view --text [-o OUT] FILE  write it as plain text\n"
         "\n"
         "FILE is a display file with @-code colours in code page 437, such as the\n"
         "bulletin vespholo writes: @XY@ sets background X and foreground Y (X of 8 to F\n"
         "blinks), @CLS@ clears the screen, @PAUSE@ waits for a key, @NOPAUSE@ stops the\n"
         "pause after each screenful. Any other @-sequence is shown as it stands, and so\n"
         "is every byte but CR, LF and TAB: nothing in the file acts on your terminal.\n"
         "The file ends at its end or at a Ctrl-Z. - reads standard input (not on the\n"
         "screen).\n"
         "\n"
         "On the screen (80 x 25 or larger): at a prompt any key goes on, q or Escape\n"
         "leaves, Up, PgUp or Home look back; at the end Up, Down, PgUp, PgDn, Home and\n"
         "End scroll, q or Escape leaves.\n"
         "\n"
         "  --ansi           CP437 bytes, ESC [ ... m colours, CR LF, a SAUCE record\n"
         "  --html           one self-contained UTF-8 HTML page that fits any width,\n"
         "                   naming the board and when FILE was made; a bulletin's\n"
         "                   calls stand in a table for screen readers too\n"
         "  --text           UTF-8 text without colours\n"
         "                   (on a terminal that is not UTF-8: --text writes ? for\n"
         "                   glyphs outside ASCII, --html character references, and\n"
         "                   --ansi refuses; use -o or a pipe)\n"
         "  -o, --output OUT write OUT (replaced whole once complete; a device or FIFO\n"
         "                   is written into) instead of standard output\n"
         "      --title TEXT the SAUCE title and the page's whole title (default: FILE's\n"
         "                   name; on the page, the board's name and the caption)\n"
         "      --caption TEXT  the page's title after the board's name, which it takes\n"
         "                   from the title bar of vespholo's display files:\n"
         "                   --caption \"today's callers\" (default: FILE's name)\n"
         "      --stats-page URL  a link from the page to the board's statistics page\n"
         "                   (vespholo-stats --html)\n"
         "  -h, --help       show this text\n"
         "      --version    show the version\n"
         "\n"
         "Exit status: 0 done, 1 the output could not be written, 2 a bad command line,\n"
         "a display file that cannot be read or --ansi to a terminal that is not UTF-8,\n"
         "128+N stopped by signal N.\n";
}

}  // namespace vh::view
