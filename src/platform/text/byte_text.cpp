/*
 * Cuts, searches and trims byte strings, returning new texts and leaving the input as it was. Cuts
 * take signed, 1-based numbers: each checks for a negative length or a position below 1 first, and
 * only then converts to the unsigned, 0-based offsets of string_view. Too large a number is no
 * error and gives what there is.
 */
#include "platform/text/byte_text.h"

#include <string.h>  // memrchr

#include <string>

#include "platform/failure/run_error.h"

namespace vh::str {
namespace {

[[noreturn]] void BadCut(const char* what, long value) {
  throw RunError(ErrorKind::kBadCut,
                 std::string(what) + " " + std::to_string(value) + " is out of range");
}

}  // namespace

Text LeftBytes(std::string_view s, long n) {
  if (n < 0) {
    BadCut("length", n);
  }
  return Text(s.substr(0, static_cast<std::size_t>(n)));
}

Text RightBytes(std::string_view s, long n) {
  if (n < 0) {
    BadCut("length", n);
  }
  const auto count = static_cast<std::size_t>(n);
  // Comparing first keeps the unsigned subtraction from wrapping: 5 bytes of "abc" give "abc", 2
  // give "bc".
  return count >= s.size() ? Text(s) : Text(s.substr(s.size() - count));
}

Text BytesFrom(std::string_view s, long p) {
  if (p < 1) {
    BadCut("position", p);
  }
  const auto start = static_cast<std::size_t>(p - 1);
  // substr throws std::out_of_range for a start beyond the end, so such positions are answered
  // here: position 4 of "abc" is empty.
  return start >= s.size() ? Text() : Text(s.substr(start));
}

Text BytesFrom(std::string_view s, long p, long n) {
  if (p < 1) {
    BadCut("position", p);
  }
  if (n < 0) {
    BadCut("length", n);
  }
  const auto start = static_cast<std::size_t>(p - 1);
  return start >= s.size() ? Text() : Text(s.substr(start, static_cast<std::size_t>(n)));
}

bool Contains(std::string_view s, std::string_view pattern) {
  return s.find(pattern) != std::string_view::npos;
}

long LastPos(std::string_view s, std::string_view pattern) {
  // A longer pattern would make the unsigned count of candidates below wrap.
  if (pattern.size() > s.size()) {
    return 0;
  }
  if (pattern.empty()) {
    return static_cast<long>(s.size()) + 1;  // it stands after the last byte
  }
  // Every record's header and sign-off asks for the last mark in the line:
  // memrchr finds each candidate's first byte, so the rest of the pattern
  // is compared only there, not at every position from the end.
  const char first = pattern.front();
  const std::string_view rest = pattern.substr(1);
  // How many leading bytes of s can start a match. For "--" in "a--b--c" it is 6: memrchr finds
  // offset 5, where "c" follows, then searches the first 5 bytes, finds offset 4, and the result
  // is 5.
  std::size_t candidates = s.size() - pattern.size() + 1;
  while (candidates > 0) {
    const void* found = ::memrchr(s.data(), first, candidates);
    if (found == nullptr) {
      return 0;
    }
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - s.data());
    if (s.substr(at + 1, rest.size()) == rest) {
      return static_cast<long>(at) + 1;
    }
    // Leaves out the failed offset but keeps the one just before it, so overlapping matches are
    // found.
    candidates = at;
  }
  return 0;
}

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

Text UpperCaseAscii(std::string_view s) {
  Text result(s);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return result;
}

Text TrimLeadingBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? Text() : Text(s.substr(first));
}

Text TrimTrailingBlanks(std::string_view s) {
  const std::size_t last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? Text() : Text(s.substr(0, last + 1));
}

Text Trim(std::string_view s) {
  return TrimLeadingBlanks(TrimTrailingBlanks(s));
}

Text Repeat(long n, char c) {
  return n <= 0 ? Text() : Text(static_cast<std::size_t>(n), c);
}

}  // namespace vh::str
