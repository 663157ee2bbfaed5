/*
 * Joins the program's arguments into one tail and sorts setup, known options and mistyped options
 * from a configuration path. The unknown-option test asks the option list first, and the disk only
 * for what remains.
 */
#include "vespholo/command_tail.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "platform/system/argument_reader.h"
#include "platform/text/byte_text.h"

namespace vh::app {

std::string CommandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) {
      tail += ' ';
    }
    tail += argv[i];
  }
  // An empty first argument leaves a leading blank, trimmed here; blanks inside or at the end
  // stay.
  return str::TrimLeadingBlanks(tail);
}

bool IsSetupTail(std::string_view tail) {
  return str::UpperCaseAscii(tail) == "SETUP";
}

bool IsLongOption(std::string_view argument) {
  static constexpr std::array<std::string_view, 5> kLongOptions = {
      "--help", "--version", "--check", "--install-units", "--remove-units"};
  return std::any_of(kLongOptions.begin(), kLongOptions.end(),
                     [&](std::string_view name) { return system::IsOption(argument, name); });
}

std::optional<std::string> FirstUnknownOption(int argc, const char* const* argv) {
  if (argc < 2) {
    return std::nullopt;
  }
  const std::string first = str::TrimLeadingBlanks(argv[1]);
  if (!first.starts_with("--") || IsLongOption(first)) {
    return std::nullopt;
  }
  // A configuration file that is really named so is still read.
  struct stat info {};
  // lstat does not follow links, so even a dangling link counts as present. The tail covers
  // unquoted names with blanks: "--my" "log.cfg" is tried as "--my log.cfg".
  if (::lstat(first.c_str(), &info) == 0 || ::lstat(CommandTail(argc, argv).c_str(), &info) == 0) {
    return std::nullopt;
  }
  return first;
}

}  // namespace vh::app
