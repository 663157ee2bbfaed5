/*
 * Checks UTF-8 decoding, encoding and the tests on single bytes against tables that include the
 * edges of each sequence length. DecodeUtf8 looks at the first character only and reports a status
 * and a length along with the code point. Encoded characters are decoded again, so the two
 * directions must agree.
 */
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vh {
namespace {

TEST(Utf8Test, DecodesTheCharacterAtTheStart) {
  using enum Utf8Status;
  struct Case {
    const char* name;
    std::string_view bytes;
    Utf8Status status;
    char32_t code_point;
    std::size_t length;
  };
  // E2 98 BA carries the bits 2h, 18h and 3Ah, which join to 2000h + 600h + 3Ah = 263Ah. For bad
  // input the length counts the bytes before the one that breaks the sequence, but at least 1: F0
  // 9F followed by "(" gives 2. Overlong forms, surrogates and values past 10FFFFh are well formed
  // byte by byte, so their full length is reported.
  const Case kCases[] = {
      {"ASCII", "A", kCharacter, U'A', 1},
      {"a NUL is ASCII", std::string_view("\0", 1), kCharacter, 0, 1},
      {"two bytes", "\xC3\xA9", kCharacter, 0xE9, 2},
      {"three bytes", "\xE2\x98\xBA", kCharacter, 0x263A, 3},
      {"four bytes", "\xF0\x9F\x98\x80", kCharacter, 0x1F600, 4},
      {"the last code point", "\xF4\x8F\xBF\xBF", kCharacter, 0x10FFFF, 4},
      {"only the first character", "\xC3\xA9xyz", kCharacter, 0xE9, 2},
      {"cut after its lead byte", "\xC3", kTruncated, 0, 1},
      {"cut after two of three", "\xE2\x98", kTruncated, 0, 2},
      {"a continuation byte alone", "\x80", kMalformed, 0, 1},
      {"a lead byte of an overlong pair", "\xC0\x80", kMalformed, 0, 1},
      {"a byte no character has", "\xFF", kMalformed, 0, 1},
      {"ASCII where a continuation must be", "\xE2(\xA1", kMalformed, 0, 1},
      {"broken after two bytes", "\xF0\x9F(", kMalformed, 0, 2},
      {"overlong three bytes", "\xE0\x80\x80", kMalformed, 0, 3},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", kMalformed, 0, 4},
      {"a surrogate", "\xED\xA0\x80", kMalformed, 0, 3},
      {"past 10FFFFh", "\xF4\x90\x80\x80", kMalformed, 0, 4},
  };
  for (const Case& c : kCases) {
    const Utf8Char got = DecodeUtf8(c.bytes);
    EXPECT_EQ(got.status, c.status) << c.name;
    EXPECT_EQ(got.length, c.length) << c.name;
    // The zeros in the other rows are only fillers; no code point is required unless a character
    // was decoded.
    if (c.status == kCharacter) {
      EXPECT_EQ(got.code_point, c.code_point) << c.name;
    }
  }
}

TEST(Utf8Test, EncodesEachLengthAndReadsBack) {
  struct Case {
    char32_t code_point;
    std::string_view utf8;
  };
  // 7Fh and 80h, then 7FFh and 800h, are the last and first code points on either side of a length
  // change; 10000h is the first to need four bytes.
  const Case kCases[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x263A, "\xE2\x98\xBA"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : kCases) {
    // The cast prints the code point as a number; C++20 deletes the output of a char32_t to a char
    // stream.
    EXPECT_EQ(Utf8(c.code_point), c.utf8) << "code point " << static_cast<unsigned>(c.code_point);
    const Utf8Char back = DecodeUtf8(c.utf8);
    EXPECT_EQ(back.status, Utf8Status::kCharacter);
    EXPECT_EQ(back.code_point, c.code_point);
    EXPECT_EQ(back.length, c.utf8.size());
  }
}

TEST(Utf8Test, LeadAndContinuationBytes) {
  struct Case {
    unsigned char byte;
    std::size_t length;
    bool continuation;
  };
  // The length comes from the lead byte's high bits alone: C0h gives 2 although DecodeUtf8 refuses
  // it. Continuation bytes and F8h upwards give 1, never 0.
  const Case kCases[] = {
      {'A', 1, false},  {0x7F, 1, false}, {0x80, 1, true},  {0xBF, 1, true},
      {0xC0, 2, false}, {0xDF, 2, false}, {0xE0, 3, false}, {0xEF, 3, false},
      {0xF0, 4, false}, {0xF7, 4, false}, {0xF8, 1, false}, {0xFF, 1, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Utf8SequenceLength(c.byte), c.length) << "byte " << int{c.byte};
    EXPECT_EQ(IsUtf8Continuation(c.byte), c.continuation) << "byte " << int{c.byte};
  }
}

}  // namespace
}  // namespace vh
