#pragma once

#include <string>

namespace vh::testing {

/// One call record of an activity log, CR LF lines: the separator, the
/// header dated `date` (MM/DD/YY), `events` (each a full line without its
/// line end) and a normal sign-off with `minutes`.
std::string CallRecordText(const std::string& on_time, const std::string& name,
                           const std::string& location, const std::string& bps,
                           const std::string& date, const std::string& events,
                           const std::string& off_time, const std::string& minutes);

/// A small activity log: a call of yesterday, then two calls of today
/// (MARY JONES and Dave Miller) with an upload, a download and a message.
std::string TwoCallLog(const std::string& today, const std::string& yesterday);

/// A configuration file as setup writes it: four lines padded to 140
/// columns, CR LF.
std::string PaddedConfig(const std::string& bulletin, const std::string& log,
                         const std::string& bbs_name);

}  // namespace vh::testing
