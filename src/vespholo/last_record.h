#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board/activity_log.h"
#include "platform/system/clock.h"

namespace vh::app {

/// The date (MM/DD/YY, as the log writes it) of the last call record in
/// the regular file at path, a log of `size` bytes read by `line_ends`:
/// the first dated line after the last separator that has one before
/// "READY FOR CALLS". Only the end of the file is read (more of it while
/// none is found, up to 16 MB), never holding more of it than one window at
/// a time. Only a regular file is read. Empty when none is found. Errors are those
/// of OpenForReading and of reading.
std::optional<std::string> LastRecordDate(const std::string& path,
                                          std::uint64_t size,
                                          board::LogLineEnds line_ends);

/// How many days the log date (MM/DD/YY) lies before today: 0 for today,
/// negative for a date after it. The two-digit year is taken in the
/// century that puts it nearest today. Empty for digits that name no day
/// of the calendar (13/45/26).
std::optional<long> DaysBefore(const std::string& log_date, const system::Date& today);

}  // namespace vh::app
