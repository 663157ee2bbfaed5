#pragma once

#include <string>
#include <string_view>

namespace vh::app {

/// The command tail: the arguments joined by single blanks, leading blanks
/// removed, case kept.
std::string CommandTail(int argc, const char* const* argv);
/// True when the upper-cased tail is exactly "SETUP".
bool IsSetupTail(std::string_view tail);

}  // namespace vh::app
