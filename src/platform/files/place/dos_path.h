#pragma once

#include <optional>
#include <string_view>

namespace vh::files {

/// True when a path reads as a DOS path: a drive letter and a colon at its
/// start ("C:\WC30\ACTIVITY.001", "c:hello1.bbs"), or any backslash. On
/// this system such a path names no file the BBS uses, so callers refuse it
/// or add DosPathHint's hint that the Linux path is needed.
bool LooksLikeDosPath(std::string_view path);

/// What every message about a path that looks like a DOS path says of it,
/// right after the path: that it looks like one, and that the Linux path is
/// needed. Nothing for any other path.
std::optional<std::string_view> DosPathHint(std::string_view path);

}  // namespace vh::files
