/*
 * Checks the byte-string helpers and the conversion between single-precision numbers and text,
 * mostly with tables of input and expected result. Positions in a text count from 1, and a search
 * answers 0 when it finds nothing. Arguments or values out of range are reported by a RunError,
 * whose kind the tests compare. The number tests also send formatted numbers back through the
 * parser, so the two directions have to agree.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure/run_error.h"
#include "platform/text/byte_text.h"
#include "platform/text/number_text.h"

namespace vh::str {
namespace {

// Runs the action and returns the kind of the RunError it throws. If nothing is thrown, the test
// is marked as failed and a kind that no test here expects is returned. The parameter is a plain
// function pointer, so the lambdas passed in cannot capture anything.
ErrorKind KindOf(void (*action)()) {
  try {
    action();
  } catch (const RunError& e) {
    return e.kind();
  }
  ADD_FAILURE() << "no RunError thrown";
  return ErrorKind::kInterrupted;
}

TEST(CutTest, LeftRightAndFromTakeWholeTextWhenLonger) {
  struct Case {
    const char* name;
    Text got;
    Text want;
  };
  // A length past the end gives what there is, and a start past the end gives an empty text,
  // neither being an error. BytesFrom takes a start counted from 1 and an optional length: from 3
  // for 9 bytes, "JOHN" gives "HN". The last row passes an explicit size, as its text has a zero
  // byte inside.
  const Case kCases[] = {
      {"LeftBytes 3", LeftBytes("JOHN", 3), "JOH"},
      {"LeftBytes 0", LeftBytes("JOHN", 0), ""},
      {"LeftBytes past end", LeftBytes("JOHN", 99), "JOHN"},
      {"RightBytes 2", RightBytes("JOHN", 2), "HN"},
      {"RightBytes past end", RightBytes("JOHN", 9), "JOHN"},
      {"RightBytes 0", RightBytes("JOHN", 0), ""},
      {"BytesFrom 2", BytesFrom("JOHN", 2), "OHN"},
      {"BytesFrom at last", BytesFrom("JOHN", 4), "N"},
      {"BytesFrom past end", BytesFrom("JOHN", 5), ""},
      {"BytesFrom 2,2", BytesFrom("JOHN", 2, 2), "OH"},
      {"BytesFrom 3,9", BytesFrom("JOHN", 3, 9), "HN"},
      {"BytesFrom 9,1", BytesFrom("JOHN", 9, 1), ""},
      {"bytes kept", LeftBytes(std::string("\xB0\0\xDB", 3), 3), std::string("\xB0\0\xDB", 3)},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.got, c.want) << c.name;
  }
}

// The values just outside the allowed range: lengths start at 0 and positions at 1. Position 0 is
// refused with or without a length.
TEST(CutTest, NegativeLengthOrPositionBelowOneIsBadCut) {
  EXPECT_EQ(KindOf([] { LeftBytes("abc", -1); }), ErrorKind::kBadCut);
  EXPECT_EQ(KindOf([] { RightBytes("abc", -1); }), ErrorKind::kBadCut);
  EXPECT_EQ(KindOf([] { BytesFrom("abc", 0); }), ErrorKind::kBadCut);
  EXPECT_EQ(KindOf([] { BytesFrom("abc", 0, 1); }), ErrorKind::kBadCut);
  EXPECT_EQ(KindOf([] { BytesFrom("abc", 1, -1); }), ErrorKind::kBadCut);
}

TEST(ContainsTest, CaseSensitive) {
  EXPECT_TRUE(Contains("x Signed off NORMALLY. y", "Signed off NORMALLY. "));
  EXPECT_FALSE(Contains("uploaded", "UPLOADED"));
}

TEST(LastPosTest, FindsTheLastOccurrenceOverlapsIncluded) {
  struct Case {
    const char* text;
    const char* pattern;
    long expected;
  } const kCases[] = {
      {"a [1] b [2] c", "[", 9},
      {"no bracket", "[", 0},
      {"aaaa", "aa", 3},
      {"", "x", 0},
      {"x", "x", 1},
      {" bps  bps ", " bps ", 6},
      {"at the start", "at ", 1},
      {" at", " at ", 0},
      {"x at y  atz", " at ", 2},
      {"abc", "", 4},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(LastPos(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;
  }
}

// Every text of up to 7 bytes over "a[ " against every pattern of up to 3:
// the search that skips to each candidate's first byte finds what a plain
// search from the end finds.
TEST(LastPosTest, AgreesWithAPlainSearchOverEverySmallText) {
  // Builds the texts by length, starting from the empty one and appending each of the three
  // letters to every text still short enough. The vector grows while it is walked, so the loop
  // uses an index, which stays valid when the storage moves. A limit of 3 gives 1 + 3 + 9 + 27 =
  // 40 texts, and 7 gives 3280.
  const auto all_over = [](std::size_t longest) {
    std::vector<std::string> texts{""};
    for (std::size_t k = 0; k < texts.size(); ++k) {
      if (texts[k].size() < longest) {
        for (const char c : {'a', '[', ' '}) {
          texts.push_back(texts[k] + c);
        }
      }
    }
    return texts;
  };
  const std::vector<std::string> patterns = all_over(3);
  for (const std::string& text : all_over(7)) {
    for (const std::string& pattern : patterns) {
      const std::size_t hit = std::string_view(text).rfind(pattern);
      // rfind counts from 0 and LastPos from 1, with 0 kept for no match.
      const long expected = hit == std::string_view::npos ? 0 : static_cast<long>(hit) + 1;
      // An assertion, so the first difference ends the test instead of repeating over some 131,000
      // pairs.
      ASSERT_EQ(LastPos(text, pattern), expected) << '"' << text << "\" / \"" << pattern << '"';
    }
  }
}

TEST(CaseAndTrimTest, OnlyAsciiLettersAndBlanks) {
  // The bytes above 7Fh stay as they are, and so do the braces: the opening one comes directly
  // after z in ASCII and would show a range one too wide.
  EXPECT_EQ(UpperCaseAscii("john sm\x84\xE1{z}"), "JOHN SM\x84\xE1{Z}");
  EXPECT_EQ(TrimLeadingBlanks("  a b  "), "a b  ");
  EXPECT_EQ(TrimTrailingBlanks("  a b  "), "  a b");
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim("\ta\t "), "\ta\t");  // TABs are not blanks
  EXPECT_EQ(Trim("    "), "");
  EXPECT_EQ(Repeat(3, '-'), "---");
  EXPECT_EQ(Repeat(0, '-'), "");
  // A negative count gives an empty text, unlike a negative length in the cuts above, which
  // throws.
  EXPECT_EQ(Repeat(-2, '-'), "");
}

TEST(FormatNumberTest, SignPlaceSevenDigitsAndExponents) {
  struct Case {
    float value;
    const char* want;
  };
  // A number that is not negative has a blank in the sign's place, and minus zero counts as zero.
  // At most seven digits are kept, so 12345678 is rounded to 1.234568E+07; whole numbers turn to
  // an exponent from 10000000 on. The zero before the point is dropped, and small values turn to
  // an exponent somewhere between .01 and .001.
  const Case kCases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {125.0f, " 125"},
      {-125.0f, "-125"},
      {1.0f, " 1"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {-12345678.0f, "-1.234568E+07"},
      {1e20f, " 1E+20"},
      {FLT_MAX, " 3.402823E+38"},
      {0.5f, " .5"},
      {1.5f, " 1.5"},
      {-2.5f, "-2.5"},
      {-0.25f, "-.25"},
      {0.1f, " .1"},
      {0.01f, " .01"},
      {0.05f, " .05"},
      {0.001f, " 1E-03"},
      {0.00125f, " 1.25E-03"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {10.5f, " 10.5"},
      {1234.5f, " 1234.5"},
      {123456.7f, " 123456.7"},
      {16777216.0f, " 1.677722E+07"},
      {5.5f, " 5.5"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FormatNumber(c.value), c.want) << "value " << c.value;
  }
}

TEST(ParseLeadingNumberTest, SignDigitsPointAndExponentPastBlanks) {
  struct Case {
    const char* text;
    float want;
  };
  // Blanks, TABs and line ends are skipped even inside a number, so "1 2 3" is 123. Reading stops
  // at the first character that does not fit, such as a second point. D serves as an exponent
  // letter like E, and an exponent without digits counts as none. In the long fraction the digits
  // alone are 1E-53, too small for a float, yet with E55 the value is 100, so the range applies to
  // the whole number.
  const Case kCases[] = {
      {"125", 125.0f},
      {" 125", 125.0f},
      {"1 2 3", 123.0f},
      {"\t1\r\n2", 12.0f},
      {"-12", -12.0f},
      {"+12", 12.0f},
      {"- 12", -12.0f},
      {"12abc", 12.0f},
      {"12.5.3", 12.5f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"1E2", 100.0f},
      {"1e2", 100.0f},
      {"1D2", 100.0f},
      {"1d-2", 0.01f},
      {"1 E + 2", 100.0f},
      {"1E", 1.0f},
      {"1E+", 1.0f},
      {"2.5E-1x", 0.25f},
      {"", 0.0f},
      {"   ", 0.0f},
      {"abc", 0.0f},
      {"-", 0.0f},
      {".", 0.0f},
      {"E5", 0.0f},
      {"1E-99", 0.0f},
      {"0000000000000000000000000000000000000000000000000007", 7.0f},
      {"0.00000000000000000000000000000000000000000000000000001E55", 100.0f},
      {"3.402823E+38", 3.402823E+38f},
      {"14:22", 14.0f},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ParseLeadingNumber(c.text), c.want) << "ParseLeadingNumber(\"" << c.text << "\")";
  }
}

TEST(ParseLeadingNumberTest, BeyondSinglePrecisionIsOverflow) {
  // 3.5E38 lies just above the largest float, about 3.4028E+38. The exponent of eighteen nines is
  // too long for a 32-bit integer, and the last text overflows by its digits alone.
  const char* kCases[] = {
      "9E99",
      "-9E99",
      "1E39",
      "3.5E38",
      "1E999999999999999999",
      "1000000000000000000000000000000000000000000000000000",
  };
  for (const char* text : kCases) {
    try {
      ParseLeadingNumber(text);
      ADD_FAILURE() << "no overflow for " << text;
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kOverflow) << text;
      // The message repeats the text as given, sign included.
      EXPECT_EQ(std::string(e.what()), std::string("number too large: ") + text);
    }
  }
}

TEST(NumberTest, FormattedNumberReadsBack) {
  const float kValues[] = {0.1f, 1.0f / 3.0f, 12345678.0f, 0.00125f, 7.0e-20f, 3.0e30f, 99.99f};
  for (float value : kValues) {
    const float back = ParseLeadingNumber(FormatNumber(value));
    // Seven digits do not bring back every float exactly: 12345678 returns as 12345680. That is 2
    // off, within the allowed millionth of about 12.
    EXPECT_NEAR(back, value, std::fabs(value) * 1e-6f) << FormatNumber(value);
  }
}

TEST(CheckedAddTest, SumsInSinglePrecisionAndStopsAtOverflow) {
  EXPECT_EQ(CheckedAdd(2.0f, 3.0f), 5.0f);
  // 16777216 + 1 is not representable in single precision.
  EXPECT_EQ(CheckedAdd(16777216.0f, 1.0f), 16777216.0f);
  // The largest values cancel without an overflow, which depends on the sum and not on the size of
  // the operands.
  EXPECT_EQ(CheckedAdd(FLT_MAX, -FLT_MAX), 0.0f);
  EXPECT_EQ(KindOf([] { CheckedAdd(FLT_MAX, FLT_MAX); }), ErrorKind::kOverflow);
  EXPECT_EQ(KindOf([] { CheckedAdd(-FLT_MAX, -FLT_MAX); }), ErrorKind::kOverflow);
}

}  // namespace
}  // namespace vh::str
