#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vh::app {

/// The command tail: the arguments joined by single blanks, leading blanks
/// removed, case kept.
std::string CommandTail(int argc, const char* const* argv);
/// True when the upper-cased tail is exactly "SETUP".
bool IsSetupTail(std::string_view tail);

/// True when the argument is one of the program's options that start with
/// "--" (--help, --version, --check, --install-units, --remove-units), by
/// the case rule of every program's options (system::IsOption).
bool IsLongOption(std::string_view argument);

/// The first argument (leading blanks removed) when it reads as an option
/// the program does not know: it starts with "--", is no option of the
/// program, and no file of exactly that name, nor of the whole tail, is
/// there. Empty otherwise: the tail is the configuration file's path.
std::optional<std::string> FirstUnknownOption(int argc, const char* const* argv);

}  // namespace vh::app
