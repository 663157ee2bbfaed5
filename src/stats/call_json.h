#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "board/call_record.h"
#include "platform/system/clock.h"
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

/// Appends text in code page 437 as a JSON string, quotes and all: each
/// byte from 80h on as the character code page 437 shows it, in UTF-8;
/// the control bytes (below 20h, and DEL) as \u escapes, and " and \ as
/// \" and \\.
void AppendJsonCp437(std::string& out, std::string_view cp437);

/// Appends a file name as a JSON string: UTF-8 as it stands, each byte
/// that is not part of UTF-8 as U+FFFD, control characters escaped.
void AppendJsonFileName(std::string& out, std::string_view name);

/// One call of the window as a JSON object on one line, without a line
/// end: "date" (date, in full), "log" (log_name), "on", "off", "name",
/// "location", "speed", "uploads", "downloads", "messages", "new_users",
/// "minutes" (CallMinutes, or null) and "ended" ("normal" or "carrier"),
/// in that order.
std::string CallJson(const board::CallRecord& call,
                     const system::Date& date,
                     std::string_view log_name);

}  // namespace vh::stats
