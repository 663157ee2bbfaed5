#pragma once

namespace vh::view {

/// What the viewer makes of a display file: the screen view, or one of the
/// output files.
enum class Format { kScreen, kAnsi, kHtml, kText };

/// The characters a text output may use. kAscii is for a terminal whose
/// character set is not UTF-8: it takes bytes 80h to 9Fh, which UTF-8 is
/// full of, for control codes (9Bh starts a control sequence). The text
/// output then writes "?" for every glyph outside ASCII, the web page a
/// character reference ("&#x2502;" for "│").
enum class Charset { kUtf8, kAscii };

/// Whether the text output holds the file's colours, as SGR sequences.
enum class TextColours { kNone, kSgr };

}  // namespace vh::view
