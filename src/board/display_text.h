#pragma once

#include <string_view>

#include "platform/text/byte_text.h"

// The pieces of the board's display files (the bulletin and the
// statistics): code page 437 text with the BBS's @-codes, CR LF line ends.
namespace vh::board {

/// A literal of a display file, written in the source in UTF-8, as the
/// code page 437 bytes the BBS shows it from. Throws std::logic_error for
/// a glyph code page 437 lacks.
str::Text Cp437(std::string_view literal);
/// Cp437(literal) and CR LF: one line of a display file.
str::Text DisplayLine(std::string_view literal);

/// text padded with blanks on the right to width bytes; never cut.
str::Text PadRight(str::Text text, std::size_t width);

/// A caller's text as a display file may show it: every "@" (which would
/// start a display code) and every control byte and DEL (which would reach
/// every caller's terminal as a sequence) as a blank.
str::Text CleanCallerText(str::Text text);

/// The title bar of the board's display files, ended by CR LF: the BBS
/// name in bright white on blue between runs of "┼", centred as the
/// bulletin's. 79 columns for a name of up to 60 bytes of even length
/// (78 for an odd one); wider for a name of more than 61.
str::Text TitleBar(std::string_view bbs_name);

}  // namespace vh::board
