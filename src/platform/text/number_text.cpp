#include "platform/text/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/failure/run_error.h"

namespace vh::str {
namespace {

bool IsVoidByte(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Mantissa digits (no point, no leading or trailing zeros) and the decimal
// exponent of the first digit: value = 0.d1d2d3... * 10^(exponent + 1).
struct Decimal {
  std::string digits;
  int exponent = 0;  // power of ten of the first digit
};

// The shortest decimal of at most 7 significant digits that reads back as
// the same single-precision value (or the 7-digit rounding when none does).
Decimal ShortestDecimal(float magnitude) {
  // to_chars and from_chars ignore the locale, unlike printf and strtof.
  char text[32];
  char* text_end = text;
  for (int precision = 1; precision <= 7; ++precision) {
    text_end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific,
                             precision - 1)
                   .ptr;
    float back = 0.0f;
    std::from_chars(text, text_end, back);
    if (back == magnitude) {
      break;
    }
  }
  // text is d[.ddd]e[+-]xx
  Decimal result;
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (IsDigit(*p)) {
      result.digits.push_back(*p);
    }
  }
  ++p;
  const bool exponent_negative = *p == '-';
  std::from_chars(p + 1, text_end, result.exponent);
  if (exponent_negative) {
    result.exponent = -result.exponent;
  }
  while (result.digits.size() > 1 && result.digits.back() == '0') {
    result.digits.pop_back();
  }
  return result;
}

// Moves i past the bytes a number may hold anywhere: blanks, TABs, CR, LF.
void SkipVoid(std::string_view s, std::size_t& i) {
  while (i < s.size() && IsVoidByte(s[i])) {
    ++i;
  }
}

// An optional sign at i (after void bytes): true when it is "-".
bool ReadSign(std::string_view s, std::size_t& i) {
  SkipVoid(s, i);
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    return s[i++] == '-';
  }
  return false;
}

// The digits and at most one point from i on, void bytes passed over; stops
// at the first other byte (a second point among them).
std::string ReadMantissa(std::string_view s, std::size_t& i) {
  std::string mantissa;
  bool seen_point = false;
  for (;; ++i) {
    SkipVoid(s, i);
    if (i >= s.size()) {
      break;
    }
    if (IsDigit(s[i])) {
      mantissa.push_back(s[i]);
    } else if (s[i] == '.' && !seen_point) {
      mantissa.push_back('.');
      seen_point = true;
    } else {
      break;
    }
  }
  return mantissa;
}

// The exponent when an E or D (either case) stands at i, else 0: an
// optional sign and digits, void bytes passed over. It saturates far beyond
// any single-precision range either way.
long ReadExponent(std::string_view s, std::size_t& i) {
  if (i >= s.size() || (s[i] != 'E' && s[i] != 'e' && s[i] != 'D' && s[i] != 'd')) {
    return 0;
  }
  ++i;
  const bool negative = ReadSign(s, i);
  long exponent = 0;
  for (;; ++i) {
    SkipVoid(s, i);
    if (i >= s.size() || !IsDigit(s[i])) {
      break;
    }
    if (exponent < 1000000) {
      exponent = exponent * 10 + (s[i] - '0');
    }
  }
  return negative ? -exponent : exponent;
}

// The power of ten of the first significant digit of mantissa x
// 10^exponent; none when every digit is 0.
std::optional<long> PowerOfFirstDigit(const std::string& mantissa, long exponent) {
  const std::size_t first_significant = mantissa.find_first_of("123456789");
  if (first_significant == std::string::npos) {
    return std::nullopt;
  }
  std::size_t point = mantissa.find('.');
  if (point == std::string::npos) {
    point = mantissa.size();
  }
  const long power = first_significant < point ? static_cast<long>(point - first_significant) - 1
                                               : -static_cast<long>(first_significant - point);
  return power + exponent;
}

// The magnitude mantissa x 10^exponent in single precision: 0 when it is
// below the smallest value; RunError(kOverflow), naming s, when it is above
// the largest. power is that of its first significant digit, which tells
// the two apart.
float ToSingle(const std::string& mantissa, long exponent, long power, std::string_view s) {
  const std::string text =
      (mantissa.front() == '.' ? "0" : "") + mantissa + "e" + std::to_string(exponent);
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    if (power > 0) {
      throw RunError(ErrorKind::kOverflow, "number too large: " + std::string(s));
    }
    return 0.0f;
  }
  if (error != std::errc() || std::isinf(value)) {
    throw RunError(ErrorKind::kOverflow, "number too large: " + std::string(s));
  }
  return value;
}

}  // namespace

Text FormatNumber(Single value) {
  if (std::isnan(value)) {
    return "NaN";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-Inf" : " Inf";
  }
  Text out(value < 0 ? "-" : " ");
  const float magnitude = std::fabs(value);
  if (magnitude == 0.0f) {
    return out + "0";
  }
  const Decimal d = ShortestDecimal(magnitude);
  const int count = static_cast<int>(d.digits.size());
  if (d.exponent >= 7 || d.exponent < -2) {
    // Exponent form: d[.ddd]E+xx, at least two exponent digits.
    out += d.digits[0];
    if (count > 1) {
      out += '.';
      out.append(d.digits, 1);
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent < 0 ? '-' : '+',
                  std::abs(d.exponent));
    return out + exponent;
  }
  if (d.exponent < 0) {
    // .05: no zero before the point; the bulletin's columns count on it.
    out += '.';
    out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    return out + d.digits;
  }
  const int whole = d.exponent + 1;
  if (count <= whole) {
    out += d.digits;
    return out.append(static_cast<std::size_t>(whole - count), '0');
  }
  out.append(d.digits, 0, static_cast<std::size_t>(whole));
  out += '.';
  return out.append(d.digits, static_cast<std::size_t>(whole));
}

Single ParseLeadingNumber(std::string_view s) {
  std::size_t i = 0;
  const bool negative = ReadSign(s, i);
  const std::string mantissa = ReadMantissa(s, i);
  if (mantissa.find_first_of("0123456789") == std::string::npos) {
    return 0.0f;
  }
  const long exponent = ReadExponent(s, i);
  const std::optional<long> power = PowerOfFirstDigit(mantissa, exponent);
  if (!power) {
    return negative ? -0.0f : 0.0f;
  }
  const float value = ToSingle(mantissa, exponent, *power, s);
  return negative ? -value : value;
}

}  // namespace vh::str
