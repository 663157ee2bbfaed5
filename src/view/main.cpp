// vespholo-view: shows a BBS display file (@-code colours, code page 437) as
// a caller sees it, or writes it as ANSI art, a web page or plain text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure/caught_failure.h"
#include "platform/files/place/file_identity.h"
#include "platform/files/reading/open_for_reading.h"
#include "platform/files/writing/output_file.h"
#include "platform/files/writing/stream_writer.h"
#include "platform/kit/kit.h"
#include "platform/system/argument_reader.h"
#include "platform/system/exit_status.h"
#include "platform/system/guarded_main.h"
#include "platform/system/process.h"
#include "platform/system/run_outcome.h"
#include "platform/terminal/ncursesw/open_screen.h"
#include "platform/text/printable_text.h"
#include "view/format_writer.h"
#include "view/options.h"
#include "view/pager.h"

namespace {

using vh::view::Format;
using vh::view::ViewOptions;

using vh::system::kExitError;
using vh::system::kExitOk;
using vh::system::kExitUsage;

using vh::system::RunOutcome;

RunOutcome Fail(int status, const std::string& cause) {
  // The cause quotes paths and arguments: nothing of them may act on the
  // terminal, whatever it decodes.
  return {
      .status = status, .message = vh::PrintableCause(cause, vh::LocaleCharset()), .report = {}};
}

// When the picture was made: when the display file was last written (now
// for standard input), so the same file always gives the same bytes.
std::time_t PictureTime(const ViewOptions& options) {
  struct stat info {};
  if (options.input != "-" && ::stat(options.input.c_str(), &info) == 0) {
    return info.st_mtime;
  }
  return std::time(nullptr);
}

// The SAUCE date: the day the picture was made.
std::string PictureDate(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y%m%d", &local);
  return date;
}

std::unique_ptr<vh::files::TextReader> OpenInput(const ViewOptions& options) {
  if (options.input == "-") {
    return std::make_unique<vh::files::TextReader>(
        std::make_unique<vh::files::FdSource>(STDIN_FILENO, false, "standard input"));
  }
  return vh::files::OpenForReading(options.input, "display file");
}

// True when the output goes to a terminal: standard output, or -o naming a
// terminal's device (/dev/tty, or /dev/stdout on one).
bool OutputIsTerminal(const ViewOptions& options) {
  if (options.output == "-") {
    return isatty(STDOUT_FILENO) != 0;
  }
  struct stat info {};
  if (::stat(options.output.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
    return false;
  }
  const int fd = ::open(options.output.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const bool terminal = isatty(fd) != 0;
  ::close(fd);
  return terminal;
}

RunOutcome WriteOutput(const ViewOptions& options,
                       vh::files::TextReader& reader,
                       vh::view::Charset charset,
                       vh::view::TextColours colours) {
  vh::view::OutputInfo info;
  info.title = options.title;
  info.caption = !options.caption.empty() ? options.caption
                 : options.input == "-"   ? std::string("standard input")
                                        : std::filesystem::path(options.input).filename().string();
  info.stats_page = options.stats_page;
  info.made = PictureTime(options);
  info.date = PictureDate(info.made);
  if (options.output == "-") {
    vh::files::StreamWriter out(STDOUT_FILENO, "standard output");
    vh::view::Convert(reader, options.format, out, info, charset, colours);
  } else {
    const auto out = vh::files::OpenOutputFile(options.output, "output file");
    vh::view::Convert(reader, options.format, *out, info, charset, colours);
  }
  return {};
}

RunOutcome ShowOnTerminal(const ViewOptions& options, vh::files::TextReader& reader) {
  const vh::terminal::ScreenOpening screen = vh::terminal::OpenScreen({
      .program = "vespholo-view",
      .no_terminal = "the screen view needs a terminal (standard input and output on a terminal "
                     "whose TERM is known and can place the cursor); --ansi, --html or --text "
                     "write the file instead",
      .too_small = "the screen view needs a terminal of at least 80 x 24",
      // What does not fit is scrolled to: the view is left with Escape or q
      // whatever the terminal's size.
      .small = {.min_rows = vh::view::kMinViewRows, .leave_keys = true, .resize_key = true},
  });
  if (!screen.terminal) {
    return Fail(kExitUsage, screen.problem);
  }
  vh::kit::Kit kit(*screen.terminal);
  vh::view::ViewOnScreen(kit, reader, std::filesystem::path(options.input).filename().string());
  return {};
}

// The file standard input reads, when it is a regular one: a file given
// with "<" is replaced by an output of the same name like a named input.
std::optional<vh::files::FileIdentity> StandardInputFile() {
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return vh::files::IdentityOf(info);
}

// True when the output file is the display file itself (by another name,
// through a link, or as standard input): writing it would replace what is
// being read.
bool OutputIsInput(const ViewOptions& options) {
  if (options.output == "-") {
    return false;
  }
  const bool from_stdin = options.input == "-";
  const std::optional<vh::files::FileIdentity> input =
      from_stdin ? StandardInputFile() : vh::files::IdentifyFile(options.input);
  return (!from_stdin && options.input == options.output) ||
         vh::files::SameFile(input, vh::files::IdentifyFile(options.output));
}

RunOutcome Failed(const vh::Failure& failure) {
  return vh::system::FailedOutcome(failure, vh::LocaleCharset());
}

// Whether the text is written in its colours: --color=auto asks for them on
// a terminal, unless NO_COLOR says otherwise.
vh::view::TextColours TextColoursFor(const ViewOptions& options, bool to_terminal) {
  using vh::view::ColourWhen;
  const char* no_colour = std::getenv("NO_COLOR");
  const bool wanted = options.colour == ColourWhen::kAlways ||
                      (options.colour == ColourWhen::kAuto && to_terminal &&
                       (no_colour == nullptr || *no_colour == '\0'));
  return wanted ? vh::view::TextColours::kSgr : vh::view::TextColours::kNone;
}

RunOutcome Run(const ViewOptions& options) {
  const bool to_terminal = options.format != Format::kScreen && OutputIsTerminal(options);
  // ANSI art is code page 437 with a SAUCE record after it: on a UTF-8
  // terminal its bytes show as nonsense, and a terminal that is not UTF-8
  // takes bytes 80h to 9Fh for control codes (9Bh starts a control
  // sequence). It goes to a file or a pipe.
  if (to_terminal && options.format == Format::kAnsi) {
    return Fail(kExitUsage,
                "--ansi writes code page 437 art with a SAUCE record, which a terminal shows as "
                "nonsense (or takes for control codes): give -o FILE or a pipe (to ansilove, "
                "say); to see the colours here, run vespholo-view FILE, or --text --color");
  }
  // A terminal that is not UTF-8 gets no UTF-8 either.
  const bool narrow_terminal = to_terminal && vh::LocaleCharset() != vh::TerminalCharset::kUtf8;
  const vh::view::Charset charset =
      narrow_terminal ? vh::view::Charset::kAscii : vh::view::Charset::kUtf8;
  std::unique_ptr<vh::files::TextReader> reader;
  try {
    reader = OpenInput(options);
  } catch (...) {
    const vh::Failure failure = vh::CaughtFailure();
    RunOutcome outcome = Failed(failure);
    if (failure.kind == vh::FailureKind::kRunError) {
      outcome.status = kExitUsage;  // a display file that cannot be read
    }
    return outcome;
  }
  if (OutputIsInput(options)) {
    return Fail(kExitError, "the output file \"" + options.output +
                                "\" is the display file being read; give the output a file of "
                                "its own");
  }
  try {
    return options.format == Format::kScreen
               ? ShowOnTerminal(options, *reader)
               : WriteOutput(options, *reader, charset, TextColoursFor(options, to_terminal));
  } catch (...) {
    return Failed(vh::CaughtFailure());
  }
}

int Main(int argc, char** argv) {
  ViewOptions options;
  const std::string problem =
      vh::view::ParseViewArgs(std::vector<std::string>(argv + 1, argv + argc), options);
  if (!problem.empty()) {
    return vh::system::PrintUsageError("vespholo-view", problem);
  }
  if (options.help) {
    std::fputs(vh::view::ViewUsageText(), stdout);
    return kExitOk;
  }
  if (options.version) {
    std::printf("vespholo-view %s\n", VESPHOLO_VERSION);
    return kExitOk;
  }
  vh::system::InstallSignalHandlers();
  const RunOutcome outcome = Run(options);
  vh::system::PrintOutcome("vespholo-view", outcome);
  return outcome.status;
}

}  // namespace

int main(int argc, char** argv) {
  return vh::system::GuardedMain("vespholo-view", [&] { return Main(argc, argv); });
}
