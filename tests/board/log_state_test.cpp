/*
 * Holds the text form of a log's scan state to two promises: what is formatted parses back equal,
 * and anything else is refused with a reason. A sample state of two scans feeds both tests, one
 * starting at a day's header and one at a last place. The refusals come either from editing the
 * formatted text or from formatting a state whose values contradict each other.
 */
#include "board/log_state.h"

#include <gtest/gtest.h>

#include <string>

namespace vh::board {
namespace {

// A log's state with the statistics' window and the bulletin's today.
LogState TwoScans() {
  // The middle day has no start of its own, and the first print has its top bit set, so a reader
  // that took it as a signed number would not give it back.
  DaysScan window{
      .days = {"01/01/27", "01/02/27", "01/03/27"},
      .size = 4811400,
      .line_ends = LogLineEnds::kCrLf,
      .day_starts = {ScanPlace{.offset = 4700000, .lines = 118000, .after_separator = true},
                     std::nullopt,
                     ScanPlace{.offset = 4811292, .lines = 120770, .after_separator = true}},
      .last_place = std::nullopt,
      .prints = {.head = 1, .before = 0xfedcba9876543210, .tail = 3}};
  DaysScan today{.days = {"01/03/27"},
                 .size = 90,
                 .line_ends = LogLineEnds::kLf,
                 .day_starts = {std::nullopt},
                 .last_place = ScanPlace{.offset = 88, .lines = 4, .after_separator = false},
                 .prints = {.head = 4, .before = 5, .tail = 6}};
  return {.log_path = "/srv/bbs/A %\n\x81.001",
          .file = {.device = 2049, .inode = 77},
          .scans = {window, today}};
}

TEST(LogStateTest, WhatIsWrittenIsReadBack) {
  const LogState state = TwoScans();
  const std::string text = FormatLogState(state);
  // The path's space, percent sign, line feed and byte 81h are written as %20, %25, %0a and %81,
  // which keeps the path one word on one line.
  EXPECT_TRUE(
      text.starts_with("vespholo log state 1\nlog /srv/bbs/A%20%25%0a%81.001\nfile 2049 77\n"))
      << text;
  const LogStateRead read = ParseLogState(text);
  ASSERT_TRUE(read.state) << read.why_not;
  EXPECT_EQ(*read.state, state);
  // The first scan starts at its earliest day start, day 0; the second has none, so its last place
  // serves and the day is -1.
  EXPECT_EQ(read.state->scans[0].Start().offset, 4700000U);
  EXPECT_EQ(read.state->scans[0].StartDay(), 0);
  EXPECT_EQ(read.state->scans[1].Start().offset, 88U);
  EXPECT_EQ(read.state->scans[1].StartDay(), -1);
}

// Replaces the first occurrence only; `from` must be in the text, or replace throws
// std::out_of_range.
std::string Changed(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

// Bytes that are not whole, or not this version's, or that say what no
// scan can have found, are no state, and say why.
TEST(LogStateTest, ANonStateSaysWhy) {
  const std::string good = FormatLogState(TwoScans());
  LogState beyond = TwoScans();
  beyond.scans[1].last_place->offset = 91;  // past the end read
  LogState both = TwoScans();
  both.scans[0].last_place = ScanPlace{};  // a last place beside day starts
  LogState more_lines = TwoScans();
  // 89 is still below the scan's size of 90, so the lines have to be held against the place's own
  // offset, 88.
  more_lines.scans[1].last_place->lines = 89;  // more lines than bytes
  LogState too_many = TwoScans();
  too_many.scans.resize(kMaxStateScans + 1, too_many.scans[1]);
  LogState no_start = TwoScans();
  no_start.scans[1].last_place.reset();
  LogState relative = TwoScans();
  relative.log_path = "ACTIVITY.001";
  // 4811293 would still lie within the 4811400 bytes read, so no range rule can catch that edit.
  const struct {
    const char* what;
    std::string bytes;
    const char* why;
  } kCases[] = {
      {"empty", "", "not a state file"},
      {"another version", "vespholo log state 2" + good.substr(20), "written by another version"},
      {"cut short", good.substr(0, good.size() - 1), "damaged"},
      {"no hash", good.substr(0, good.rfind("check ")), "damaged"},
      {"a number changed", Changed(good, "4811292", "4811293"), "damaged"},
      {"a place past the end read", FormatLogState(beyond), "damaged"},
      {"a last place beside day starts", FormatLogState(both), "damaged"},
      {"more lines than bytes", FormatLogState(more_lines), "damaged"},
      {"too many scans", FormatLogState(too_many), "damaged"},
      {"a scan with no place to start", FormatLogState(no_start), "damaged"},
      {"a log path that is not absolute", FormatLogState(relative), "damaged"},
      {"too long", good + std::string(kMaxStateBytes, '\n'), "larger than a state file can be"},
  };
  for (const auto& c : kCases) {
    const LogStateRead read = ParseLogState(c.bytes);
    EXPECT_FALSE(read.state) << c.what;
    EXPECT_EQ(read.why_not, c.why) << c.what;
  }
  // However it is cut, a state is read whole or not at all.
  for (std::size_t size = 0; size < good.size(); ++size) {
    ASSERT_FALSE(ParseLogState(good.substr(0, size)).state) << size;
  }
}

}  // namespace
}  // namespace vh::board
