#include <gtest/gtest.h>

#include "view/options.h"

namespace vh::view {
namespace {

TEST(ViewOptionsTest, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string problem;  // the start of the message, empty when good
    Format format = Format::kScreen;
    std::string input;
    std::string output;
    std::string title;
  };
  const Case cases[] = {
      {{"HELLO1.BBS"}, "", Format::kScreen, "HELLO1.BBS", "", ""},
      {{"--ansi", "x.bbs"}, "", Format::kAnsi, "x.bbs", "-", ""},
      {{"--html", "-o", "/srv/www/callers.html", "--title", "Today", "x"}, "", Format::kHtml, "x",
       "/srv/www/callers.html", "Today"},
      {{"--text", "--output=out.txt", "--title=T", "-"}, "", Format::kText, "-", "out.txt", "T"},
      {{"--text", "--", "-o"}, "", Format::kText, "-o", "-", ""},
      {{"--ansi", "--html", "x"}, "choose one of --ansi, --html and --text"},
      {{"--ansi", "--ansi", "x"}, "", Format::kAnsi, "x", "-", ""},
      {{}, "no display file given"},
      {{"a", "b"}, "one display file at a time"},
      {{"--ansi", "x", "-o"}, "-o needs a value"},
      {{"-o", "out", "x"}, "-o needs --ansi, --html or --text"},
      {{"-"}, "standard input can be read with --ansi, --html or --text only"},
      {{"--colour", "x"}, "unknown option --colour"},
  };
  for (const Case& c : cases) {
    ViewOptions options;
    const std::string problem = ParseViewArgs(c.args, options);
    const std::string shown = c.args.empty() ? "(none)" : c.args.front() + " ...";
    EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem) << shown;
    EXPECT_EQ(problem.empty(), c.problem.empty()) << shown << ": " << problem;
    if (c.problem.empty()) {
      EXPECT_EQ(options.format, c.format) << shown;
      EXPECT_EQ(options.input, c.input) << shown;
      EXPECT_EQ(options.output, c.output) << shown;
      EXPECT_EQ(options.title, c.title) << shown;
    }
  }
  ViewOptions help;
  EXPECT_EQ(ParseViewArgs({"--help"}, help), "");
  EXPECT_TRUE(help.help) << "--help needs no file";
}

}  // namespace
}  // namespace vh::view
