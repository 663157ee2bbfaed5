/*
 * Builds activity logs and configuration texts in memory for tests. One path reads a template from
 * the test data directory and replaces its date placeholders; another joins call records from
 * strings the caller supplies; a third captures what a generator program prints. The dates come
 * either from a day passed in or from the local clock, so a text made from the clock differs from
 * day to day. Nothing is kept between calls.
 */
#include "support/sample_log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "support/target_program.h"

namespace vh::testing {

namespace {
const std::string kSeparator = "----------------------------------------";

// Formats in the local time zone, so the day changes at local midnight; 16 bytes hold the 8
// characters and the terminating NUL.
std::string DateText(std::time_t when) {
  std::tm tm{};
  localtime_r(&when, &tm);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%m/%d/%y", &tm);
  return buffer;
}

// A value of 140 or more bytes is kept whole, and the size test stops the unsigned subtraction
// from wrapping. A 10-byte value gets 130 blanks, and the line is 142 bytes with its CR LF.
std::string Padded(const std::string& value) {
  return value + std::string(value.size() < 140 ? 140 - value.size() : 0, ' ') + "\r\n";
}
}  // namespace

std::string TestDataDir() {
  if (const char* source = std::getenv("VESPHOLO_SOURCE_DIR"); source != nullptr) {
    return std::string(source) + "/tests/data";
  }
  return VESPHOLO_TEST_DATA_DIR;
}

std::string ReadTestData(std::string_view name) {
  const std::string path = TestDataDir() + "/" + std::string(name);
  // Binary mode keeps the CR LF line ends as they are in the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read test data " + path);
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

system::Date DayBefore(const system::Date& day) {
  using namespace std::chrono;
  // Going through a count of days carries across months, years and leap days: 2024-03-01 gives
  // 2024-02-29, and 2027-01-01 gives 2026-12-31.
  const year_month_day ymd{sys_days{year{day.year} / month{static_cast<unsigned>(day.month)} /
                                    std::chrono::day{static_cast<unsigned>(day.day)}} -
                           days{1}};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

std::string DateLog(std::string text, const system::Date& today) {
  const std::pair<std::string_view, std::string> kPlaceholders[] = {
      {"@TODAY@", system::DateText(today)}, {"@YESTERDAY@", system::DateText(DayBefore(today))}};
  for (const auto& [placeholder, date] : kPlaceholders) {
    // The search resumes after the inserted date, so replaced text is not scanned again for the
    // same placeholder.
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + date.size())) {
      text.replace(at, placeholder.size(), date);
    }
  }
  return text;
}

std::string SampleLog(const system::Date& today) {
  return DateLog(ReadTestData("sample_activity.log.tmpl"), today);
}

std::string TodayText() {
  return DateText(std::time(nullptr));
}

std::string DaysAgoText(int days) {
  return DateText(std::time(nullptr) - static_cast<std::time_t>(days) * 86400);
}

// The fields go in unchecked: `minutes` is not worked out from the two times, and `events` must
// bring its own CR LF after each line, or the sign-off would run on from the last event.
std::string CallRecordText(const std::string& on_time,
                           const std::string& name,
                           const std::string& location,
                           const std::string& bps,
                           const std::string& date,
                           const std::string& events,
                           const std::string& off_time,
                           const std::string& minutes) {
  std::string text = kSeparator + "\r\n";
  text += on_time + " " + name + " [12] x " + location + " at " + bps + " bps on " + date + "\r\n";
  text += events;
  text += off_time + " Signed off NORMALLY. Time Logged: " + minutes + " with 30 left\r\n";
  return text;
}

// The minutes agree with the times by hand, as 08:15 to 08:31 is 16, so change them together.
std::string TwoCallLog(const std::string& today, const std::string& yesterday) {
  std::string log;
  log += kSeparator + "\r\n23:58 READY FOR CALLS\r\n";
  log += CallRecordText("22:10", "OLD CALLER", "YESTERVILLE, OH", "2400", yesterday,
                        "22:12 1 message left in GENERAL\r\n", "22:30", "20");
  log += kSeparator + "\r\n07:55 READY FOR CALLS\r\n";
  log += CallRecordText("08:15", "MARY JONES", "SPRINGFIELD, IL", "14400", today,
                        "08:16 UPLOADED NEWGAME.ZIP\r\n08:20 1 message left in GENERAL\r\n",
                        "08:31", "16");
  log += CallRecordText("09:02", "Dave Miller", "PORTLAND, OR", "9600", today,
                        "09:05 Batch download of TETRIS.ZIP\r\n", "09:09", "7");
  log += kSeparator + "\r\n09:10 READY FOR CALLS\r\n";
  return log;
}

std::string PaddedConfig(const std::string& bulletin,
                         const std::string& log,
                         const std::string& bbs_name) {
  // The values are told apart by their line alone, so this order matters.
  return Padded("----RESERVED---") + Padded(bulletin) + Padded(log) + Padded(bbs_name);
}

// The numbered names make each record a different caller; n of 0 gives an empty log.
std::string CallsOfToday(int n) {
  std::string log;
  for (int i = 0; i < n; ++i) {
    log += CallRecordText("08:15", "CALLER NUMBER " + std::to_string(i), "SPRINGFIELD, IL", "2400",
                          TodayText(), "08:16 UPLOADED NEWGAME.ZIP\r\n", "08:31", "16");
  }
  return log;
}

std::string GeneratedLog(const std::string& makelog, const std::string& arguments) {
  const std::string command = ProgramCommand(makelog) + " " + arguments;
  // The command goes through the shell, which splits `arguments` into words. A program that does
  // not exist still yields a pipe here and shows up only in the status from pclose.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    throw std::runtime_error("cannot run " + command);
  }
  std::string log;
  char chunk[65536];
  // Reads to the end before closing, since a program still writing to a closed pipe would be ended
  // by SIGPIPE.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    log.append(chunk, n);
  }
  // Nonzero covers a failing exit, death by a signal and an error of pclose itself, so a partial
  // log is not returned as a good one.
  if (::pclose(pipe) != 0) {
    throw std::runtime_error(command + " failed");
  }
  return log;
}

}  // namespace vh::testing
