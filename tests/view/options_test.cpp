/*
 * Runs lists of arguments through ParseViewArgs and checks the ViewOptions it fills in, or the
 * message it returns. An empty string means that the command line was accepted; otherwise the
 * string says what is wrong with it. Each case starts from a fresh ViewOptions, so the values left
 * at their defaults are checked as well. The accepted and the refused command lines stand in
 * separate tables.
 */
#include <gtest/gtest.h>

#include "view/options.h"

namespace vh::view {
namespace {

TEST(ViewOptionsTest, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    Format format;
    std::string input;
    std::string output;
    std::string title;
  };
  // Without a format the file goes to the screen and the output stays empty; with one, the output
  // defaults to "-". After "--" even "-o" is a file name. The same format given twice is accepted,
  // and options are matched in either case, while their values keep theirs.
  const Case cases[] = {
      {{"HELLO1.BBS"}, Format::kScreen, "HELLO1.BBS", "", ""},
      {{"--ansi", "x.bbs"}, Format::kAnsi, "x.bbs", "-", ""},
      {{"--html", "-o", "/srv/www/callers.html", "--title", "Today", "x"},
       Format::kHtml,
       "x",
       "/srv/www/callers.html",
       "Today"},
      {{"--text", "--output=out.txt", "--title=T", "-"}, Format::kText, "-", "out.txt", "T"},
      {{"--text", "--", "-o"}, Format::kText, "-o", "-", ""},
      {{"--ansi", "--ansi", "x"}, Format::kAnsi, "x", "-", ""},
      {{"--HTML", "-O", "p.html", "--Title=T", "x"}, Format::kHtml, "x", "p.html", "T"},
  };
  for (const Case& c : cases) {
    ViewOptions options;
    const std::string shown = c.args.front() + " ...";
    EXPECT_EQ(ParseViewArgs(c.args, options), "") << shown;
    EXPECT_EQ(options.format, c.format) << shown;
    EXPECT_EQ(options.input, c.input) << shown;
    EXPECT_EQ(options.output, c.output) << shown;
    EXPECT_EQ(options.title, c.title) << shown;
  }
}

TEST(ViewOptionsTest, BadCommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string problem;  // the start of the message
  };
  // Two different formats clash, and an output file or standard input needs one of the three
  // formats, since the screen viewer takes neither.
  const Case cases[] = {
      {{"--ansi", "--html", "x"}, "choose one of --ansi, --html and --text"},
      {{}, "no display file given"},
      {{"a", "b"}, "one display file, not \"a\" and \"b\""},
      {{""}, "the display file's name is empty"},
      {{"--ansi", "x", "-o"}, "-o needs a file name"},
      {{"--ansi=yes", "x"}, "--ansi takes no value"},
      {{"-o", "out", "x"}, "-o needs --ansi, --html or --text"},
      {{"-"}, "standard input can be read with --ansi, --html or --text only"},
      {{"--colour", "x"}, "unknown option '--colour'"},
  };
  for (const Case& c : cases) {
    ViewOptions options;
    const std::string problem = ParseViewArgs(c.args, options);
    // The empty command line has no first argument to show, so it gets a label of its own.
    const std::string shown = c.args.empty() ? "(none)" : c.args.front() + " ...";
    // Compares only as many characters as the table gives, so a message may go on with more
    // detail.
    EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem) << shown << ": " << problem;
  }
}

TEST(ViewOptionsTest, ColoursOfTheText) {
  // A bare --color means always, and the last of several wins. A value must be joined with "=", or
  // the file name after --color would be taken for it. Each case needs at least two arguments, as
  // the second labels a failure.
  const struct {
    std::vector<std::string> args;
    ColourWhen colour;
  } kCases[] = {
      {{"--text", "x"}, ColourWhen::kNever},
      {{"--text", "--color", "x"}, ColourWhen::kAlways},
      {{"--color=always", "--text", "x"}, ColourWhen::kAlways},
      {{"--text", "--color=auto", "x"}, ColourWhen::kAuto},
      {{"--text", "--color", "--color=never", "x"}, ColourWhen::kNever},
  };
  for (const auto& c : kCases) {
    ViewOptions options;
    EXPECT_EQ(ParseViewArgs(c.args, options), "") << c.args[1];
    EXPECT_EQ(options.colour, c.colour) << c.args[1];
    EXPECT_EQ(options.input, "x") << "--color takes no value of the next argument";
  }
  // Even --color=never is refused without --text, although it asks for no colours.
  const struct {
    std::vector<std::string> args;
    std::string problem;
  } kBad[] = {
      {{"--text", "--color=blue", "x"}, "--color takes auto, always or never (--color=blue given)"},
      {{"--html", "--color", "x"}, "--color needs --text"},
      {{"--color=never", "x"}, "--color needs --text"},
  };
  for (const auto& c : kBad) {
    ViewOptions options;
    EXPECT_TRUE(ParseViewArgs(c.args, options).starts_with(c.problem)) << c.args[1];
  }
}

// The same lack of a file is an error for an empty command line, but not once help is asked for.
TEST(ViewOptionsTest, HelpNeedsNoFile) {
  ViewOptions help;
  EXPECT_EQ(ParseViewArgs({"--help"}, help), "");
  EXPECT_TRUE(help.help);
}

}  // namespace
}  // namespace vh::view
