#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vh::board {

/// The line that starts every call record in the activity log: 40 hyphens.
inline constexpr std::string_view kRecordSeparator = "----------------------------------------";

/// The line the board writes when it waits for the next caller. Met where a
/// record's header is looked for, it means the record has none: the next
/// record is looked for.
inline constexpr std::string_view kReadyForCalls = "READY FOR CALLS";

/// The length of a date as the log writes it at the end of a header:
/// "12/03/93", month, day and year.
inline constexpr std::size_t kLogDateSize = 8;

/// True when the kLogDateSize bytes at date are digits and slashes as in
/// "12/03/93" (two digits, a slash, two digits, a slash, two digits); the
/// numbers are not checked, since only a date equal to today's matters.
/// Branch-free: the skim asks it at every candidate line end of the log.
inline bool IsLogDate(const char* date) {
  // The bytes as one little-endian word: slashes in bytes 2 and 5; a digit
  // has 3 in its high nibble and a low nibble that stays below 16 when 6 is
  // added.
  std::uint64_t word = 0;
  std::memcpy(&word, date, kLogDateSize);
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  constexpr std::uint64_t kSlashBytes = 0x0000FF0000FF0000;
  constexpr std::uint64_t kDigitHigh = 0xF0F000F0F000F0F0;
  constexpr std::uint64_t kDigitLow = 0x0F0F000F0F000F0F;
  return (word & kSlashBytes) == 0x00002F00002F0000 && (word & kDigitHigh) == 0x3030003030003030 &&
         (((word & kDigitLow) + 0x0606000606000606) & kDigitHigh) == 0;
}

/// True when line ends with a log date. Only such a line can be a header
/// of today, so only then is the clock asked.
inline bool EndsWithLogDate(std::string_view line) {
  return line.size() >= kLogDateSize && IsLogDate(line.data() + line.size() - kLogDateSize);
}

}  // namespace vh::board
