/*
 * Checks the mapping between code page 437 bytes and Unicode in both directions, for single
 * characters and for whole strings. The two string conversions differ in how they treat a
 * character without a byte: Cp437FromUtf8 returns no value at all, while Utf8ToCp437 puts a
 * question mark in its place.
 */
#include "platform/display/cp437.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/text/utf8.h"

namespace vh::display {
namespace {

TEST(Cp437Test, BytesShowAsTheirPcGlyphs) {
  struct Case {
    std::uint8_t byte;
    const char* utf8;
  };
  static constexpr Case kCases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x03, "♥"}, {0x0D, "♪"}, {0x1A, "→"}, {0x1F, "▼"},
      {0x41, "A"}, {0x7F, "⌂"}, {0x82, "é"}, {0xB0, "░"}, {0xB2, "▓"}, {0xCD, "═"},
      {0xD5, "╒"}, {0xDB, "█"}, {0xE1, "ß"}, {0xFA, "·"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Utf8(Cp437ToUnicode(c.byte)), c.utf8) << "byte " << int{c.byte};
  }
}

TEST(Cp437Test, EveryGlyphMapsBackToItsByte) {
  // Byte 0 is left out because it shows as a space, and a space maps back to 0x20.
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(b))), b) << "byte " << b;
  }
}

TEST(Cp437Test, CharactersTheCodePageLacksHaveNoByte) {
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // euro sign
  EXPECT_EQ(UnicodeToCp437(U'\u4E2D'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\u00D8'), -1);    // O with stroke: code page 850, not 437
  // This holds one way only: byte 0xE1 shows as the sharp s, so a beta does not survive the round
  // trip.
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 0xE1);  // beta typed for the sharp s glyph
}

TEST(Cp437Test, Utf8TextBecomesItsBytesOrNothing) {
  struct Case {
    const char* name;
    std::string_view utf8;
    std::optional<std::string> want;
  };
  // The empty string is a valid result, distinct from std::nullopt.
  const Case kCases[] = {
      {"ASCII and control bytes", "@3B@ x\r\n", "@3B@ x\r\n"},
      {"box and block glyphs", "▌─┼■·∙", "\xDD\xC4\xC5\xFE\xFA\xF9"},
      {"glyphs of control bytes", "☺←", "\x01\x1B"},
      {"a character the code page lacks", "a€b", std::nullopt},
      {"bytes that are not UTF-8", "a\xDD", std::nullopt},
      {"empty", "", ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Cp437FromUtf8(c.utf8), c.want) << c.name;
  }
}

TEST(Cp437Test, Utf8TextForTheScreenHasAQuestionMarkForWhatItLacks) {
  // The three question marks stand for the euro sign, the control byte 7 and the byte 0xFF, which
  // is never valid in UTF-8.
  EXPECT_EQ(Utf8ToCp437("Gr\xC3\xBC\xC3\x9F \xE2\x94\x80\xE2\x82\xAC\x07\xFF"),
            "Gr\x81\xE1 \xC4??"
            "?");
}

}  // namespace
}  // namespace vh::display
