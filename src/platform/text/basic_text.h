#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The program's text and number rules. Texts are byte strings in code page
// 437 (std::string used as a byte container, never decoded). Positions are
// 1-based. Counters are single-precision, as the bulletin's arithmetic
// (halving a name's length, summing minutes) depends on it.
namespace vh::str {

using Text = std::string;
using Single = float;

/// The first n bytes of s; the whole text when n exceeds its length.
/// Throws RunError(kIllegalFunctionCall) when n is negative.
Text Left(std::string_view s, long n);
/// The last n bytes of s; the whole text when n exceeds its length.
/// Throws RunError(kIllegalFunctionCall) when n is negative.
Text Right(std::string_view s, long n);
/// s from position p to its end; empty when p is past the end.
/// Throws RunError(kIllegalFunctionCall) when p is below 1.
Text Mid(std::string_view s, long p);
/// n bytes of s from position p (fewer at the end). Throws when p < 1 or n < 0.
Text Mid(std::string_view s, long p, long n);
/// True when pattern occurs in s (case-sensitive).
bool Contains(std::string_view s, std::string_view pattern);
/// Upper-cases a to z only; every other byte stays.
Text UCase(std::string_view s);
/// Removes blanks (20h only) at the left end, at the right end, or both.
Text LTrim(std::string_view s);
Text RTrim(std::string_view s);
Text Trim(std::string_view s);
/// n copies of the byte c (n <= 0 gives an empty text).
Text Repeat(long n, char c);

/// A number as text: a leading blank for 0 and above, "-" for negative
/// values; plain digits for whole numbers up to 9 999 999, else the
/// shortest of up to 7 significant digits, with exponent notation from
/// 10 000 000 on: " 125", " 1E+07", " 1.234568E+07", " .5", "-2.5".
Text NumToText(Single value);
/// Reads an optional sign, digits, a decimal point and an exponent (E or D,
/// either case) from s, skipping blanks, TABs, CR and LF anywhere and
/// stopping at the first other byte; no digits give 0.
/// Throws RunError(kOverflow) for a value beyond single precision (9E99).
Single TextToNum(std::string_view s);
/// a + b in single precision; throws RunError(kOverflow) when the sum passes
/// the largest single-precision value.
Single Add(Single a, Single b);

}  // namespace vh::str
