#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "board/call_record.h"
#include "platform/system/clock.h"
#include "platform/text/byte_text.h"
#include "stats/call_fields.h"

namespace vh::stats {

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
