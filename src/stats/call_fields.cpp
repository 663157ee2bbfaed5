/*
 * Reads a call's text fields for the statistics, giving an empty optional for an unusable number
 * so that the caller decides how to count it.
 */
#include "stats/call_fields.h"

namespace vh::stats {
namespace {

// Eighteen nines still fit a long long, so the digit loop needs no overflow check.
constexpr std::size_t kMostMinuteDigits = 18;

}  // namespace

std::optional<long long> CallMinutes(std::string_view text) {
  const str::Text digits = str::Trim(text);
  if (digits.empty() || digits.size() > kMostMinuteDigits) {
    return std::nullopt;
  }
  long long value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

str::Text TrimmedField(std::string_view text) {
  return str::Trim(text);
}

std::optional<int> LogOnHour(std::string_view on_time) {
  // The size test comes first to keep both reads in range; 24 to 29 pass here and are refused
  // below.
  if (on_time.size() < 2 || on_time[0] < '0' || on_time[0] > '2' || on_time[1] < '0' ||
      on_time[1] > '9') {
    return std::nullopt;
  }
  const int hour = (on_time[0] - '0') * 10 + (on_time[1] - '0');
  return hour < 24 ? std::optional<int>(hour) : std::nullopt;
}

}  // namespace vh::stats
