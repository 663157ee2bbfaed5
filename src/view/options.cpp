#include "view/options.h"

namespace vh::view {

std::string ParseViewArgs(const std::vector<std::string>& args, ViewOptions& options) {
  bool format_given = false;
  bool options_end = false;
  bool input_given = false;
  auto set_format = [&](Format format, const std::string& name) -> std::string {
    if (format_given && options.format != format) {
      return "choose one of --ansi, --html and --text (" + name + " given after another)";
    }
    format_given = true;
    options.format = format;
    return {};
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string problem;
    if (options_end || arg == "-" || arg.empty() || arg[0] != '-') {
      if (input_given) {
        return "one display file at a time (\"" + options.input + "\" and \"" + arg + "\" given)";
      }
      options.input = arg;
      input_given = true;
    } else if (arg == "--") {
      options_end = true;
    } else if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--ansi") {
      problem = set_format(Format::kAnsi, arg);
    } else if (arg == "--html") {
      problem = set_format(Format::kHtml, arg);
    } else if (arg == "--text") {
      problem = set_format(Format::kText, arg);
    } else if (arg == "-o" || arg == "--output" || arg == "--title") {
      if (i + 1 >= args.size()) {
        return arg + " needs a value";
      }
      (arg == "--title" ? options.title : options.output) = args[++i];
      if (arg != "--title" && options.output.empty()) {
        return arg + " needs a file name";
      }
    } else if (arg.rfind("--output=", 0) == 0) {
      options.output = arg.substr(9);
      if (options.output.empty()) {
        return "--output needs a file name";
      }
    } else if (arg.rfind("--title=", 0) == 0) {
      options.title = arg.substr(8);
    } else {
      return "unknown option " + arg;
    }
    if (!problem.empty()) {
      return problem;
    }
  }
  if (options.help || options.version) {
    return {};
  }
  if (!input_given) {
    return "no display file given";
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
         "  --html           one self-contained UTF-8 HTML page\n"
         "  --text           UTF-8 text without colours\n"
         "                   (on a terminal that is not UTF-8: --text writes ? for\n"
         "                   glyphs outside ASCII, --html character references, and\n"
         "                   --ansi refuses; use -o or a pipe)\n"
         "  -o, --output OUT write OUT (replaced whole once complete; a device or FIFO\n"
         "                   is written into) instead of standard output\n"
         "      --title TEXT the page's title and the SAUCE title (default: FILE's name)\n"
         "  -h, --help       show this text\n"
         "      --version    show the version\n"
         "\n"
         "Exit status: 0 done, 1 the output could not be written, 2 a bad command line,\n"
         "a display file that cannot be read or --ansi to a terminal that is not UTF-8,\n"
         "128+N stopped by signal N.\n";
}

}  // namespace vh::view
