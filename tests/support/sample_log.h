#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/dos/clock.h"

// The sample BBS of the tests and the README demo: an activity log whose
// calls are dated by the day it is made for, the hide list that goes with
// it and the bulletin a run on that day must write (tests/data/README.md).
namespace vh::testing {

/// The directory of the test data: $VESPHOLO_SOURCE_DIR/tests/data when
/// CTest runs the test, else the source tree the test was built from.
inline std::string TestDataDir() {
  if (const char* source = std::getenv("VESPHOLO_SOURCE_DIR"); source != nullptr) {
    return std::string(source) + "/tests/data";
  }
  return VESPHOLO_TEST_DATA_DIR;
}

/// The bytes of a file of the test data; throws when it cannot be read.
inline std::string ReadTestData(std::string_view name) {
  const std::string path = TestDataDir() + "/" + std::string(name);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read test data " + path);
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

/// The day before `day`.
inline dos::Date DayBefore(const dos::Date& day) {
  using namespace std::chrono;
  const year_month_day ymd{sys_days{year{day.year} / month{static_cast<unsigned>(day.month)} /
                                    std::chrono::day{static_cast<unsigned>(day.day)}} -
                           days{1}};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

/// `text` with every @TODAY@ and @YESTERDAY@ replaced by the log's date
/// form of today and the day before.
inline std::string DateLog(std::string text, const dos::Date& today) {
  const std::pair<std::string_view, std::string> kPlaceholders[] = {
      {"@TODAY@", dos::DateText(today)}, {"@YESTERDAY@", dos::DateText(DayBefore(today))}};
  for (const auto& [placeholder, date] : kPlaceholders) {
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + date.size())) {
      text.replace(at, placeholder.size(), date);
    }
  }
  return text;
}

/// The sample activity log (tests/data/sample_activity.log.tmpl) for `today`.
inline std::string SampleLog(const dos::Date& today) {
  return DateLog(ReadTestData("sample_activity.log.tmpl"), today);
}

}  // namespace vh::testing
