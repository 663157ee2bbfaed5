#pragma once

#include <string>
#include <string_view>

namespace vh::testing {

/// Bytes as a failure message shows them: printable ASCII as it is, CR and
/// LF as \r and \n, every other byte as \xHH.
std::string ShownBytes(std::string_view bytes);

/// Makes a Unix socket at `path` (bound, then closed: what is left is the
/// socket file). Throws std::runtime_error when it cannot.
void MakeSocketFile(const std::string& path);

}  // namespace vh::testing
