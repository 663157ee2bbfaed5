#pragma once

#include <string>
#include <string_view>

#include "platform/system/clock.h"

// The sample BBS of the tests and the README demo: an activity log whose
// calls are dated by the day it is made for, the hide list that goes with
// it and the bulletin a run on that day must write (tests/data/README.md);
// and call records, small logs and configurations made up in a test.
namespace vh::testing {

/// The directory of the test data: $VESPHOLO_SOURCE_DIR/tests/data when
/// CTest runs the test, else the source tree the test was built from.
std::string TestDataDir();

/// The bytes of a file of the test data; throws when it cannot be read.
std::string ReadTestData(std::string_view name);

/// The day before `day`.
system::Date DayBefore(const system::Date& day);

/// `text` with every @TODAY@ and @YESTERDAY@ replaced by the log's date
/// form of today and the day before.
std::string DateLog(std::string text, const system::Date& today);

/// The sample activity log (tests/data/sample_activity.log.tmpl) for `today`.
std::string SampleLog(const system::Date& today);

/// The log that the generator at `makelog` (vespholo-makelog) writes on
/// stdout for `arguments` ("--size 2M --seed 7 --today 12/03/93"); throws
/// std::runtime_error when it cannot be run or fails.
std::string GeneratedLog(const std::string& makelog, const std::string& arguments);

/// Today's date in the log's form (MM/DD/YY), from the local clock.
std::string TodayText();
/// The date n days before today in the log's form.
std::string DaysAgoText(int days);

/// One call record of an activity log, CR LF lines: the separator, the
/// header dated `date` (MM/DD/YY), `events` (each a full line without its
/// line end) and a normal sign-off with `minutes`.
std::string CallRecordText(const std::string& on_time,
                           const std::string& name,
                           const std::string& location,
                           const std::string& bps,
                           const std::string& date,
                           const std::string& events,
                           const std::string& off_time,
                           const std::string& minutes);

/// Today's calls, n of them (CALLER NUMBER 0 ...), each with an upload: a
/// bulletin of about 110 bytes a call.
std::string CallsOfToday(int n);

/// A small activity log: a call of yesterday, then two calls of today
/// (MARY JONES and Dave Miller) with an upload, a download and a message.
std::string TwoCallLog(const std::string& today, const std::string& yesterday);

/// A configuration file as setup writes it: four lines padded to 140
/// columns, CR LF.
std::string PaddedConfig(const std::string& bulletin,
                         const std::string& log,
                         const std::string& bbs_name);

}  // namespace vh::testing
