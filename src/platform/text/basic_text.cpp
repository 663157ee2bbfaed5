/*
 * Cuts, searches and trims byte strings, and converts between text and single-precision numbers.
 * The functions share no state, and those that return text build a new string from the view they
 * get. On output ShortestDecimal finds the digits and NumToText lays them out; on input TextToNum
 * gathers a cleaned copy of the characters and leaves the rounding to from_chars. Arguments out of
 * range and results too large end in a RunError.
 */
#include "platform/text/basic_text.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/text/run_error.h"

namespace vh::str {
namespace {

// Does not return, so code after a range check can cast the value to std::size_t without a
// negative number becoming a huge count.
[[noreturn]] void IllegalCall(const char* what, long value) {
  throw RunError(ErrorKind::kIllegalFunctionCall,
                 std::string(what) + " " + std::to_string(value) + " is out of range");
}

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
  // Stops at the first rounding that reads back equal: 0.1f is done after one digit. 16777216 runs
  // through all seven and keeps 1.677722e+07, which reads back as 16777220.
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
  // The 'e' is the only bound of this loop. Scientific form writes one for finite values, so NaN
  // and infinity must be dealt with before the call, as NumToText does.
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (IsDigit(*p)) {
      result.digits.push_back(*p);
    }
  }
  ++p;
  const bool exponent_negative = *p == '-';
  // from_chars accepts a minus but no plus, so the sign is stepped over and applied by hand.
  std::from_chars(p + 1, text_end, result.exponent);
  if (exponent_negative) {
    result.exponent = -result.exponent;
  }
  // NumToText decides by the number of digits whether a point is needed, so zeros at the end must
  // go; one digit is always kept.
  while (result.digits.size() > 1 && result.digits.back() == '0') {
    result.digits.pop_back();
  }
  return result;
}

}  // namespace

Text Left(std::string_view s, long n) {
  if (n < 0) {
    IllegalCall("length", n);
  }
  return Text(s.substr(0, static_cast<std::size_t>(n)));
}

Text Right(std::string_view s, long n) {
  if (n < 0) {
    IllegalCall("length", n);
  }
  const auto count = static_cast<std::size_t>(n);
  // The comparison comes first because the unsigned subtraction would wrap for a count above the
  // length.
  return count >= s.size() ? Text(s) : Text(s.substr(s.size() - count));
}

Text Mid(std::string_view s, long p) {
  if (p < 1) {
    IllegalCall("position", p);
  }
  const auto start = static_cast<std::size_t>(p - 1);
  // substr throws std::out_of_range for a start beyond the end, hence the test before it.
  return start >= s.size() ? Text() : Text(s.substr(start));
}

Text Mid(std::string_view s, long p, long n) {
  if (p < 1) {
    IllegalCall("position", p);
  }
  if (n < 0) {
    IllegalCall("length", n);
  }
  const auto start = static_cast<std::size_t>(p - 1);
  // substr clips the count: position 4, length 9 of "ABCDE" gives "DE".
  return start >= s.size() ? Text() : Text(s.substr(start, static_cast<std::size_t>(n)));
}

bool Contains(std::string_view s, std::string_view pattern) {
  return s.find(pattern) != std::string_view::npos;
}

Text UCase(std::string_view s) {
  Text result(s);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return result;
}

Text LTrim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  // A text of blanks only gives npos, which substr would reject as a start.
  return first == std::string_view::npos ? Text() : Text(s.substr(first));
}

Text RTrim(std::string_view s) {
  const std::size_t last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? Text() : Text(s.substr(0, last + 1));
}

Text Trim(std::string_view s) {
  // The temporary from RTrim lives until LTrim has copied its part out, so the view into it stays
  // valid.
  return LTrim(RTrim(s));
}

Text Repeat(long n, char c) {
  return n <= 0 ? Text() : Text(static_cast<std::size_t>(n), c);
}

Text NumToText(Single value) {
  if (std::isnan(value)) {
    return "NaN";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-Inf" : " Inf";
  }
  // Negative zero is not below 0, so it gets the blank and prints as " 0".
  Text out(value < 0 ? "-" : " ");
  const float magnitude = std::fabs(value);
  if (magnitude == 0.0f) {
    return out + "0";
  }
  const Decimal d = ShortestDecimal(magnitude);
  const int count = static_cast<int>(d.digits.size());
  // 0.05 has exponent -2 and stays plain as " .05"; 0.005 has exponent -3 and becomes " 5E-03".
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
  // 1200 has digits "12" and exponent 3, so whole is 4 and two zeros are added. 12.5 has digits
  // "125" and whole 2, so it goes on below and is split after "12".
  if (count <= whole) {
    out += d.digits;
    return out.append(static_cast<std::size_t>(whole - count), '0');
  }
  out.append(d.digits, 0, static_cast<std::size_t>(whole));
  out += '.';
  return out.append(d.digits, static_cast<std::size_t>(whole));
}

Single TextToNum(std::string_view s) {
  // Gather the number's characters, dropping the bytes that VAL skips.
  std::string mantissa;
  bool negative = false;
  bool seen_point = false;
  bool seen_digit = false;
  long exponent = 0;
  bool exponent_negative = false;
  std::size_t i = 0;
  auto skip_void = [&] {
    while (i < s.size() && IsVoidByte(s[i])) {
      ++i;
    }
  };
  skip_void();
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  // Void bytes are skipped before each character, so "1 2" reads as 12. On leaving, i stands at
  // the byte that stopped the loop, where the exponent letter is looked for; a second point stops
  // it too.
  for (;; ++i) {
    skip_void();
    if (i >= s.size()) {
      break;
    }
    if (IsDigit(s[i])) {
      mantissa.push_back(s[i]);
      seen_digit = true;
    } else if (s[i] == '.' && !seen_point) {
      mantissa.push_back('.');
      seen_point = true;
    } else {
      break;
    }
  }
  if (!seen_digit) {
    return 0.0f;
  }
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    ++i;
    skip_void();
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      exponent_negative = s[i] == '-';
      ++i;
    }
    for (;; ++i) {
      skip_void();
      if (i >= s.size() || !IsDigit(s[i])) {
        break;
      }
      // Saturate: far beyond any single-precision range either way.
      if (exponent < 1000000) {
        // The last step starts from at most 999999, so the result stays within 9999999 and fits a
        // 32-bit long.
        exponent = exponent * 10 + (s[i] - '0');
      }
    }
  }
  if (exponent_negative) {
    exponent = -exponent;
  }

  // The power of ten of the first significant digit decides overflow
  // against underflow when the value is out of range.
  const std::size_t point = seen_point ? mantissa.find('.') : mantissa.size();
  const std::size_t first_significant = mantissa.find_first_of("123456789");
  if (first_significant == std::string::npos) {
    // Returning here also keeps npos out of the subtraction below.
    return negative ? -0.0f : 0.0f;
  }
  // "12.5" has its point at 2 and first significant digit at 0, giving 1; ".05" has them at 0 and
  // 2, giving -2.
  long magnitude = first_significant < point ? static_cast<long>(point - first_significant) - 1
                                             : -static_cast<long>(first_significant - point);
  magnitude += exponent;

  // The sign is left out and applied at the return; "1 2.5D3" arrives here as "12.5e3".
  std::string text =
      (mantissa.front() == '.' ? "0" : "") + mantissa + "e" + std::to_string(exponent);
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  // from_chars reports too large and too small with the same code. 9E99 has magnitude 99 and
  // throws; 1E-99 has -99 and becomes 0.
  if (error == std::errc::result_out_of_range) {
    if (magnitude > 0) {
      throw RunError(ErrorKind::kOverflow, "number too large: " + std::string(s));
    }
    value = 0.0f;
  } else if (error != std::errc() || std::isinf(value)) {
    throw RunError(ErrorKind::kOverflow, "number too large: " + std::string(s));
  }
  return negative ? -value : value;
}

Single Add(Single a, Single b) {
  const Single sum = a + b;
  // Testing the result also catches an operand that is already infinite or NaN.
  if (!std::isfinite(sum)) {
    // NumToText(b) brings its own blank or minus, so no blank follows the plus.
    throw RunError(ErrorKind::kOverflow, "sum too large: " + NumToText(a) + " +" + NumToText(b));
  }
  return sum;
}

}  // namespace vh::str
