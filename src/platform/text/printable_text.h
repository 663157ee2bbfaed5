#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vh {

/// How the terminal that shows a printed line decodes its bytes.
enum class TerminalCharset {
  kUtf8,      // UTF-8: multibyte characters; a raw byte 80h-9Fh is no control there
  kEightBit,  // one byte a character (Latin-1 and kin): 80h-9Fh are C1 controls
};

/// The charset of the locale the environment selects (LC_ALL, LC_CTYPE,
/// LANG), which is what the sysop's terminal is taken to speak: kUtf8 when
/// its codeset is UTF-8, else kEightBit. Changes no locale of the program.
TerminalCharset LocaleCharset();

/// The most bytes of one text that PrintableCause shows; a longer text
/// keeps its start and its end with a mark for what was left out between.
inline constexpr std::size_t kMaxShownBytes = 400;

/// A line of text as it may go to the sysop's terminal (a cause on stderr,
/// a line of a report on stdout), built from data nobody checked: paths,
/// log text, a shell's name. No byte of it acts on the terminal: every C0
/// control, DEL and C1 control is shown as \xHH, raw or UTF-8 encoded (C2
/// 80 to C2 9F). For a kUtf8 terminal, valid UTF-8 stays as it is and every
/// byte that is not part of valid UTF-8 is shown as \xHH too; for
/// kEightBit every byte 80h-9Fh is shown so, also inside a UTF-8 sequence,
/// and A0h-FFh stay. Printable ASCII stays. A text of more than
/// kMaxShownBytes bytes keeps its first 280 and last 120 bytes or so,
/// whole characters, joined by "[...N bytes left out...]".
std::string PrintableCause(std::string_view cause,
                           TerminalCharset charset = TerminalCharset::kUtf8);

}  // namespace vh
