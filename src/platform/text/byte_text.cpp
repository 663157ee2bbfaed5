#include "platform/text/byte_text.h"

#include <string>

#include "platform/text/run_error.h"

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
  return count >= s.size() ? Text(s) : Text(s.substr(s.size() - count));
}

Text BytesFrom(std::string_view s, long p) {
  if (p < 1) {
    BadCut("position", p);
  }
  const auto start = static_cast<std::size_t>(p - 1);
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
  const auto hit = s.rfind(pattern);
  return hit == std::string_view::npos ? 0 : static_cast<long>(hit) + 1;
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
