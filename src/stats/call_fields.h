#pragma once

// A call's fields as the statistics count them.

#include <optional>
#include <string_view>

#include "platform/text/byte_text.h"

namespace vh::stats {

/// A call's minutes as a number: the log's text when it is digits only,
/// blanks around them aside (at most 18 of them); none for any other text.
std::optional<long long> CallMinutes(std::string_view text);

/// A caller's name or place as the statistics show it: the log's bytes
/// without the blanks around them.
str::Text TrimmedField(std::string_view text);

/// The hour of a call's log-on, 0 to 23, from the first two bytes of its
/// log-on time; none when they are not such an hour.
std::optional<int> LogOnHour(std::string_view on_time);

}  // namespace vh::stats
