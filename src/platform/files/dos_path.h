#pragma once

#include <string_view>

namespace vh::files {

/// True when a path reads as a DOS path: a drive letter and a colon at its
/// start ("C:\WC30\ACTIVITY.001", "c:hello1.bbs"), or any backslash. On
/// this system such a path names no file the BBS uses, so callers refuse it
/// or add a hint that the Linux path is needed.
bool LooksLikeDosPath(std::string_view path);

}  // namespace vh::files
