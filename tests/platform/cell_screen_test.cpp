#include "platform/display/cell_screen.h"

#include <gtest/gtest.h>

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
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(b))), b) << "byte " << b;
  }
}

TEST(Cp437Test, CharactersTheCodePageLacksHaveNoByte) {
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // euro sign
  EXPECT_EQ(UnicodeToCp437(U'\u4E2D'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\u00D8'), -1);    // O with stroke: code page 850, not 437
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 0xE1);  // beta typed for the sharp s glyph
}

TEST(Cp437Test, Utf8Encoding) {
  struct Case {
    char32_t cp;
    const char* utf8;
  };
  static constexpr Case kCases[] = {
      {U'A', "A"}, {0xE9, "\xC3\xA9"}, {0x263A, "\xE2\x98\xBA"}, {0x1F600, "\xF0\x9F\x98\x80"}};
  for (const Case& c : kCases) {
    EXPECT_EQ(Utf8(c.cp), c.utf8) << "code point " << static_cast<unsigned>(c.cp);
  }
}

TEST(CellScreenTest, SnapshotsShowGlyphsAndAttributes) {
  CellScreen screen;
  screen.At(1, 1) = {0x01, 0x1F};
  screen.At(1, 80) = {0xB2, 0x70};
  screen.At(25, 2) = {'x', 0x8E};
  const std::string text = screen.TextSnapshot();
  EXPECT_EQ(text.substr(0, text.find('\n')), "☺" + std::string(78, ' ') + "▓");
  EXPECT_EQ(screen.TextRow(25), " x" + std::string(78, ' '));
  EXPECT_EQ(screen.RowBytes(1), "\x01" + std::string(78, ' ') + "\xB2");
  std::string row1 = "1F";
  for (int col = 2; col < 80; ++col) {
    row1 += "07";
  }
  EXPECT_EQ(screen.AttrSnapshot(1, 1), row1 + "70\n");
  EXPECT_EQ(screen.AttrSnapshot(25, 25).substr(0, 6), "078E07");
  EXPECT_EQ(screen.AttrSnapshot().size(), 25u * 161u);
}

}  // namespace
}  // namespace vh::display
