#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vh::view {

/// What a display file's bytes mean, as the BBS reads them.
class CodeHandler {
 public:
  virtual ~CodeHandler() = default;
  /// Bytes shown as they stand: glyphs, and the CR, LF and TAB among them.
  /// Never empty.
  virtual void Text(std::string_view bytes) = 0;
  /// "@XY@": background X (8 to F blinks) and foreground Y, as one
  /// attribute byte XYh.
  virtual void Colour(std::uint8_t attr) = 0;
  virtual void ClearScreen() = 0;  // "@CLS@"
  virtual void Pause() = 0;        // "@PAUSE@"
  virtual void NoPause() = 0;      // "@NOPAUSE@"
};

/// Splits a display file into text and @-codes, fed in pieces of any size.
/// An "@" that does not begin one of the codes (lower-case hex digits, an
/// unknown word, a code cut off by the end of the file) is text, and the
/// bytes after it are read afresh, so "@@1F@" is an "@" and a colour.
class CodeParser {
 public:
  explicit CodeParser(CodeHandler& handler) : handler_(handler) {}

  /// Reads the next bytes of the file. A code may be split across calls.
  void Feed(std::string_view bytes);
  /// The file has ended: a code begun and not finished is text.
  void Finish();

 private:
  // Hands over text and codes; keeps the unfinished start of a code in
  // pending_ unless the file has ended.
  void Scan(std::string_view bytes, bool at_end);
  // Reads bytes that start with "@"; returns how many it used, or 0 when
  // they are the unfinished start of a code.
  std::size_t ReadCode(std::string_view bytes, bool at_end);

  CodeHandler& handler_;
  std::string pending_;  // the start of a code that a later Feed may finish
};

}  // namespace vh::view
