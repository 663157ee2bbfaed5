#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/printable_text.h"

namespace vh::display {

/// The Unicode code point of a code page 437 byte, drawing bytes 00h..1Fh
/// and 7Fh as their glyphs (☺ ☻ ♥ ... ⌂).
char32_t Cp437ToUnicode(std::uint8_t byte);
/// The CP437 byte of a code point, or -1 when code page 437 has none.
/// ASCII is itself, control characters included; the glyphs of bytes
/// 00h..1Fh and 7Fh give those bytes.
int UnicodeToCp437(char32_t code_point);
/// UTF-8 text in code page 437 bytes, each character its byte (ASCII,
/// control bytes included, stays as it is); nullopt when the text holds a
/// character code page 437 lacks or bytes that are not UTF-8.
std::optional<std::string> Cp437FromUtf8(std::string_view utf8);
/// Text as code page 437 bytes, for a screen of glyphs: UTF-8 characters
/// the code page has become their byte, others (and bytes that are not
/// UTF-8) "?"; control characters become "?" too.
std::string Utf8ToCp437(std::string_view utf8);
/// Board text in code page 437 (a BBS name, a caller's name) for a line
/// to the sysop's terminal: ASCII stays, control bytes included (the
/// line's PrintableCause shows them as \xHH), every other byte becomes
/// its glyph's UTF-8 for a UTF-8 terminal and "?" for any other.
std::string Cp437ForTerminal(std::string_view cp437, TerminalCharset charset);

}  // namespace vh::display
