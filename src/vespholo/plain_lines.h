#pragma once

#include <cstddef>
#include <string_view>

namespace vh::app {

/// For bytes of the log that start at the start of a line: true when every
/// LF in them directly follows a CR (the usual CR LF line ends, also empty
/// lines), and then line_ends is the number of CRs in them, each of which
/// ends a line. False when an LF stands as data (not after a CR, or as the
/// first byte), since then a CR after it may not end its line; line_ends is
/// unspecified then.
bool CountPlainLineEnds(std::string_view bytes, std::size_t& line_ends);

/// Position of the first "dd/dd/dd" (digits and slashes) at or after from
/// that is directly followed by a CR and starts at or after from, or npos.
/// Such a line ends like a log date.
std::size_t FindDateBeforeCr(std::string_view bytes, std::size_t from);

/// Position of the first occurrence of pattern (2 bytes or more) in bytes
/// at or after from, or npos. Fast for the log's long patterns.
std::size_t FindPattern(std::string_view bytes, std::size_t from, std::string_view pattern);

}  // namespace vh::app
