/*
 * Turns the command line into a ViewOptions, or into one line of text that says what is wrong with
 * it. ParseViewArgs works in two stages: ArgReader takes the arguments one by one and stores what
 * each asks for, then CheckTogether judges the combination once everything has been read, so the
 * order of the options does not matter there. Either stage reports a problem by throwing
 * system::UsageError, which ParseViewArgs catches and returns as its message. The default output
 * is filled in last, because the check needs to see whether one was given.
 */
#include "view/options.h"

#include <optional>

#include "platform/system/argument_reader.h"

namespace vh::view {

namespace {

// An option that takes a value, and where the value goes.
struct ValueOption {
  const char* name;
  // Null when the option has no short form; ValueOptionOf tests for that before comparing.
  const char* short_name;
  // A pointer to member, so one assignment in ReadOption can fill whichever string the table row
  // names.
  std::string ViewOptions::*field;
  bool file;  // its value names a file, so it may not be empty
};

// A new option with a string value needs a row here and no branch in ReadOption. Its line in
// ViewUsageText is written by hand.
constexpr ValueOption kValueOptions[] = {
    {"--output", "-o", &ViewOptions::output, true},
    {"--title", nullptr, &ViewOptions::title, false},
    {"--caption", nullptr, &ViewOptions::caption, false},
    {"--stats-page", nullptr, &ViewOptions::stats_page, false},
};

// The option that takes a value which `option` names, or none.
const ValueOption* ValueOptionOf(const system::Argument& option) {
  for (const ValueOption& candidate : kValueOptions) {
    if (option.Is(candidate.name) ||
        (candidate.short_name != nullptr && option.Is(candidate.short_name))) {
      return &candidate;
    }
  }
  return nullptr;
}

// Reads the arguments one at a time into the options, remembering what it
// has seen; a bad one is a UsageError.
class ArgReader {
 public:
  ArgReader(const std::vector<std::string>& args, ViewOptions& options)
      : reader_(args), options_(options) {}

  // Asking for help does not end the reading: "--help --bogus" is still refused for its second
  // argument.
  void ReadAll() {
    while (const std::optional<system::Argument> argument = reader_.Next()) {
      if (argument->option) {
        ReadOption(*argument);
      } else {
        system::TakeOperand(input_, argument->text, "display file");
      }
    }
  }

  // Holds no value until an operand has been read, which keeps a missing file name distinct from
  // an empty one.
  const std::optional<std::string>& input() const { return input_; }
  // Needed beside options.colour because "--color=never" stores kNever, the default, and would
  // otherwise look like no --color at all.
  bool colour_given() const { return colour_given_; }

 private:
  void ReadOption(const system::Argument& option) {
    const struct {
      const char* name;
      Format format;
    } kFormats[] = {
        {"--ansi", Format::kAnsi}, {"--html", Format::kHtml}, {"--text", Format::kText}};
    for (const auto& format : kFormats) {
      if (option.Is(format.name)) {
        system::ArgumentReader::NoValue(option);
        return TakeFormat(format.format, option.name);
      }
    }
    // Kept out of kValueOptions because its value may be left out and becomes an enum, not a
    // string.
    if (option.Is("--color")) {
      return TakeColour(option);
    }
    if (const ValueOption* valued = ValueOptionOf(option)) {
      // The arrow binds tighter than ".*", so this assigns to the member of options_ that the
      // table row points at. The last argument is the reverse of `file`, since a title or caption
      // may be empty and a file name may not.
      options_.*valued->field =
          reader_.Value(option, valued->file ? "a file name" : "a value", !valued->file);
    } else if (option.Is("-h") || option.Is("--help")) {
      system::ArgumentReader::NoValue(option);
      options_.help = true;
    } else if (option.Is("--version")) {
      system::ArgumentReader::NoValue(option);
      options_.version = true;
    } else {
      throw system::UsageError(system::UnknownOption(option.name));
    }
  }

  void TakeFormat(Format format, const std::string& name) {
    // Repeating one format is accepted, while "--html --text" is refused with --text named as the
    // late one. Without format_given_ the first format would already clash with the default,
    // kScreen.
    if (format_given_ && options_.format != format) {
      throw system::UsageError("choose one of --ansi, --html and --text (" + name +
                               " given after another)");
    }
    format_given_ = true;
    options_.format = format;
  }

  // --color alone (always, as ls takes it) or --color=WHEN; the value is
  // never the next argument, which is the file's name.
  void TakeColour(const system::Argument& option) {
    colour_given_ = true;
    // A bare --color has nothing attached and so counts as "always". The words are compared
    // exactly: "--color=Always" ends in the error below. Of several valid ones the last wins.
    const std::string when = option.attached.value_or("always");
    if (when == "always") {
      options_.colour = ColourWhen::kAlways;
    } else if (when == "auto") {
      options_.colour = ColourWhen::kAuto;
    } else if (when == "never") {
      options_.colour = ColourWhen::kNever;
    } else {
      throw system::UsageError("--color takes auto, always or never (" + option.text + " given)");
    }
  }

  system::ArgumentReader reader_;
  ViewOptions& options_;
  std::optional<std::string> input_;
  bool format_given_ = false;
  bool colour_given_ = false;
};

// What the options ask for together: colours with the text alone, the
// page's options with the page alone, and with the screen view neither an
// output file nor standard input (its keys come from there).
void CheckTogether(const ViewOptions& options, bool colour_given) {
  // Goes by whether --color was given, not by its value, so "--color=never --html" is refused too.
  if (colour_given && options.format != Format::kText) {
    throw system::UsageError(
        "--color needs --text: the screen view, ANSI art and the web page have their colours "
        "already");
  }
  // An empty text counts as not given, so an empty --caption passes with any format.
  if (options.format != Format::kHtml &&
      (!options.caption.empty() || !options.stats_page.empty())) {
    // With both given, only --caption is named. The std::string around the choice is required, as
    // two plain C strings cannot be joined with "+".
    throw system::UsageError(std::string(!options.caption.empty() ? "--caption" : "--stats-page") +
                             " needs --html: it is for the web page");
  }
  if (options.format == Format::kScreen) {
    // Even "-o -" is refused here, because for the screen view only an empty output means that
    // none was asked for.
    if (!options.output.empty()) {
      throw system::UsageError("-o needs --ansi, --html or --text: the screen view writes no file");
    }
    if (options.input == "-") {
      throw system::UsageError(
          "standard input can be read with --ansi, --html or --text only: the screen view "
          "reads its keys there");
    }
  }
}

}  // namespace

std::string ParseViewArgs(const std::vector<std::string>& args, ViewOptions& options) {
  try {
    // The reader writes straight into the caller's options, so after a problem they may be partly
    // filled and should not be used.
    ArgReader reader(args, options);
    reader.ReadAll();
    // Leaves before the operand is demanded, so "--help" works without a file; options.input then
    // stays empty.
    if (options.help || options.version) {
      return {};
    }
    // Must come before CheckTogether, which compares the input with "-".
    options.input = system::NeededOperand(reader.input(), "display file");
    CheckTogether(options, reader.colour_given());
  } catch (const system::UsageError& error) {
    return error.what();
  }
  // The code that writes the output compares it with "-" alone, so an empty name must not reach
  // it. For the screen view it stays empty.
  if (options.output.empty() && options.format != Format::kScreen) {
    // assign(1, '-'), not = "-": GCC 12 takes a one-character literal assigned
    // here for an overlapping copy (-Wrestrict).
    options.output.assign(1, '-');
  }
  return {};
}

// One string literal with static lifetime, so the caller frees nothing. It repeats rules that the
// parser and the exit codes carry out elsewhere, and nothing ties them together: change both at
// once.
const char* ViewUsageText() {
  return "Usage: vespholo-view FILE                show a display file as the BBS shows it\n"
         "       vespholo-view --ansi [-o OUT] FILE  write it as ANSI art\n"
         "       vespholo-view --html [-o OUT] FILE  write it as a web page\n"
         "       vespholo-view --text [--color[=WHEN]] [-o OUT] FILE\n"
         "                                           write it as text, in its colours\n"
         "\n"
         "FILE is a display file with @-code colours in code page 437, such as the\n"
         "bulletin vespholo writes: @XY@ sets background X and foreground Y (X of 8 to F\n"
         "blinks), @CLS@ clears the screen, @PAUSE@ waits for a key, @NOPAUSE@ stops the\n"
         "pause after each screenful. Any other @-sequence is shown as it stands, and so\n"
         "is every byte but CR, LF and TAB: nothing in the file acts on your terminal.\n"
         "The file ends at its end or at a Ctrl-Z. - reads standard input (not on the\n"
         "screen).\n"
         "\n"
         "On the screen (80 x 24 or larger; on 24 rows the 25th is scrolled to): at a\n"
         "prompt any key goes on, q or Escape leaves, Up, PgUp or Home look back; at\n"
         "the end Up, Down, PgUp, PgDn, Home and End scroll, q or Escape leaves.\n"
         "\n"
         "  --ansi           CP437 bytes, ESC [ ... m colours, CR LF, a SAUCE record;\n"
         "                   not to a terminal (use -o or a pipe)\n"
         "  --html           one self-contained UTF-8 HTML page that fits any width,\n"
         "                   naming the board and when FILE was made; a bulletin's\n"
         "                   calls stand in a table for screen readers too\n"
         "  --text           UTF-8 text, without colours unless --color asks\n"
         "                   (on a terminal that is not UTF-8: --text writes ? for\n"
         "                   glyphs outside ASCII, --html character references)\n"
         "  --color[=WHEN]   with --text, the colours as ESC [ ... m: WHEN is always\n"
         "                   (what --color alone means), auto (on a terminal, unless\n"
         "                   NO_COLOR is set) or never: --text --color FILE | less -R\n"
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
         "a display file that cannot be read or --ansi to a terminal, 128+N stopped by\n"
         "signal N.\n";
}

}  // namespace vh::view
