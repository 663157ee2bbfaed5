#pragma once

#include <string>
#include <string_view>

// Texts are byte strings in code page 437 (std::string used as a byte
// container, never decoded). Positions are 1-based, as the log's fields
// and the bulletin's columns are counted.
namespace vh::str {

using Text = std::string;

/// The first n bytes of s; the whole text when n exceeds its length.
/// Throws RunError(kBadCut) when n is negative.
Text LeftBytes(std::string_view s, long n);
/// The last n bytes of s; the whole text when n exceeds its length.
/// Throws RunError(kBadCut) when n is negative.
Text RightBytes(std::string_view s, long n);
/// s from position p to its end; empty when p is past the end.
/// Throws RunError(kBadCut) when p is below 1.
Text BytesFrom(std::string_view s, long p);
/// n bytes of s from position p (fewer at the end; none when p is past the
/// end). Throws RunError(kBadCut) when p is below 1 or n is negative.
Text BytesFrom(std::string_view s, long p, long n);
/// True when pattern occurs in s (case-sensitive).
bool Contains(std::string_view s, std::string_view pattern);
/// Position (1-based) of the last occurrence of pattern in s, overlapping
/// occurrences included, or 0 when there is none.
long LastPos(std::string_view s, std::string_view pattern);

/// True for the ASCII letters and digits, A to Z, a to z and 0 to 9.
bool IsAsciiLetterOrDigit(char c);

/// Upper-cases a to z only; every other byte stays.
Text UpperCaseAscii(std::string_view s);
/// Removes blanks (20h only) at the start, at the end, or both.
Text TrimLeadingBlanks(std::string_view s);
Text TrimTrailingBlanks(std::string_view s);
Text Trim(std::string_view s);
/// n copies of the byte c (n <= 0 gives an empty text).
Text Repeat(long n, char c);

}  // namespace vh::str
