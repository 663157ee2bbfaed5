#pragma once

#include <string>

namespace vh::testing {

/// Why a test cannot run a program as the user nobody on the files under
/// `dir`, or "" when it can. Switching to nobody needs root; and nobody must
/// be able to reach `dir`: every directory from / down to it searchable by
/// nobody (a scratch directory made with mktemp -d, or a home directory, is
/// often 0700). The reason names the directory, its mode and owner, and
/// what to do, for the test's skip message.
std::string WhyNotAsNobody(const std::string& dir);

}  // namespace vh::testing
