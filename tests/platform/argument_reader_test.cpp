/*
 * Runs argument lists through a command-line reader and pins both what it reads and the exact
 * words of its errors. One helper turns a whole reading into a single string, so the order of the
 * arguments and the split into options, values and operands are compared at once. The remaining
 * tests call the checks and helper functions one at a time.
 */
#include "platform/system/argument_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace vh::system {
namespace {

// Every argument as the reader takes it, one word each: "opt NAME[=VALUE]"
// or "arg TEXT" (the value of an option named in `valued` is taken with
// it), or the error alone.
std::string ReadAll(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& valued) {
  ArgumentReader reader(arguments);
  std::string read;
  try {
    // An empty optional from Next ends the loop. A value has to be asked for before the next call
    // to Next, because it may be the following argument, which would otherwise be read as an
    // option or operand of its own.
    while (const std::optional<Argument> argument = reader.Next()) {
      if (!argument->option) {
        read += "[arg " + argument->text + "]";
        continue;
      }
      read += "[opt " + argument->name;
      for (const std::string& name : valued) {
        if (argument->Is(name)) {
          // The last argument is true for --title alone and lets it have an empty value:
          // "--title=" reads as empty, while "--json=" is an error. A bare "--title" with nothing
          // after it fails all the same.
          read += "=" + reader.Value(*argument, "a file name", name == "--title");
        }
      }
      read += "]";
    }
  } catch (const UsageError& error) {
    return "error: " + std::string(error.what());
  }
  return read;
}

TEST(ArgumentReaderTest, ReadsOptionsValuesAndOperandsByOneRule) {
  const std::vector<std::string> valued = {"-o", "--json", "--title"};
  // The fourth case shows that "-" and an empty argument are operands, and that "--" yields
  // nothing itself but makes everything after it an operand.
  const struct {
    std::vector<std::string> arguments;
    std::string read;
  } kCases[] = {
      {{"--json", "a", "-o", "b", "c"}, "[opt --json=a][opt -o=b][arg c]"},
      {{"--json=a=b", "--title="}, "[opt --json=a=b][opt --title=]"},
      {{"--JSON", "x", "--Json=y"}, "[opt --JSON=x][opt --Json=y]"},
      {{"-", "", "--", "--json", "-o"}, "[arg -][arg ][arg --json][arg -o]"},
      {{"-o=x"}, "[opt -o=x]"},  // a short option's value is the next argument
      {{"--check=no"}, "[opt --check]"},
      {{"--json"}, "error: --json needs a file name"},
      {{"--json", ""}, "error: --json needs a file name"},
      {{"--json="}, "error: --json needs a file name"},
      {{"--title"}, "error: --title needs a file name"},
  };
  for (const auto& c : kCases) {
    std::string shown;
    // The brackets keep an empty argument visible in the failure message.
    for (const std::string& argument : c.arguments) {
      shown += "[" + argument + "]";
    }
    EXPECT_EQ(ReadAll(c.arguments, valued), c.read) << shown;
  }
}

TEST(ArgumentReaderTest, TheWordsOfEveryBadCommandLine) {
  const auto problem = [](const std::function<void()>& read) {
    try {
      read();
    } catch (const UsageError& error) {
      return std::string(error.what());
    }
    return std::string("(none)");
  };
  const std::vector<std::string> flags = {"--check=yes", "--days", "--DAYS"};
  ArgumentReader reader(flags);
  const Argument check = *reader.Next();
  EXPECT_EQ(problem([&] { ArgumentReader::NoValue(check); }), "--check takes no value");
  const Argument days = *reader.Next();
  const Argument again = *reader.Next();
  EXPECT_EQ(problem([&] { reader.Once(days); }), "(none)");
  // Once has noted --days by now, and --DAYS counts as the same option. The message uses the later
  // spelling.
  EXPECT_EQ(problem([&] { reader.Once(again); }), "--DAYS given twice");
  EXPECT_EQ(UnknownOption("--dayz"), "unknown option '--dayz'");

  std::optional<std::string> config;
  EXPECT_EQ(problem([&] { (void)NeededOperand(config, "configuration file"); }),
            "no configuration file given");
  // An empty name is accepted here and counts as given, so the next two checks get different
  // errors from the one above, where config held no value.
  TakeOperand(config, "", "configuration file");
  EXPECT_EQ(problem([&] { (void)NeededOperand(config, "configuration file"); }),
            "the configuration file's name is empty");
  EXPECT_EQ(problem([&] { TakeOperand(config, "b.cfg", "configuration file"); }),
            "one configuration file, not \"\" and \"b.cfg\"");
}

TEST(ArgumentReaderTest, OptionsMatchInAnyCase) {
  EXPECT_TRUE(IsOption("--CHECK", "--check"));
  EXPECT_TRUE(IsOption("-H", "-h"));
  EXPECT_FALSE(IsOption("--checks", "--check"));
  EXPECT_FALSE(IsOption("check", "--check"));
}

TEST(ArgumentReaderTest, ABadCommandLineIsPrintedOneWay) {
  // The death test runs this in a child process, where _exit turns the returned number into the
  // exit status. The pattern is matched against standard error, and its doubled backslashes stand
  // for one printed backslash: the escape byte must appear as the text \x1B.
  EXPECT_EXIT(_exit(PrintUsageError("prog", "unknown option '--\x1b[2J'")),
              ::testing::ExitedWithCode(2),
              "^prog: unknown option '--\\\\x1B\\[2J'\nTry 'prog --help'\\.\n$");
}

}  // namespace
}  // namespace vh::system
