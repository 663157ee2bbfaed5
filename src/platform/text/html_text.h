#pragma once

#include <ctime>
#include <string>
#include <string_view>

// Text for a web page: the one escaping every page the programs write
// goes through, so that nothing of a caller's, a board's or a file's
// name ever becomes markup.
namespace vh {

/// Appends a character as HTML text, fit for an element's content and for
/// a quoted attribute's value alike: &, <, > and " as entities; outside
/// ASCII a character reference ("&#x2502;") when `ascii_only`, else its
/// UTF-8 bytes.
void AppendHtmlCharacter(std::string& out, char32_t c, bool ascii_only = false);

/// Appends UTF-8 text as HTML text (AppendHtmlCharacter), each byte that
/// is not part of well-formed UTF-8, and each control character, as
/// U+FFFD: a page holds no character that HTML forbids.
void AppendHtmlUtf8(std::string& out, std::string_view utf8, bool ascii_only = false);

/// UTF-8 text as HTML text (AppendHtmlUtf8).
std::string HtmlUtf8(std::string_view utf8);

/// When a page was made, in local time, as the board writes dates, with
/// its machine form: <time datetime="2027-01-02T14:05">01/02/27 at
/// 14:05</time>.
std::string HtmlMadeTime(std::time_t made);

}  // namespace vh
