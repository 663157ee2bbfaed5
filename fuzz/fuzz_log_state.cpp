// The state file reader over arbitrary bytes: it never fails but by saying
// why the bytes are no state, and a state it reads is one it writes back
// byte for byte, whose every scan starts within the bytes it read.
#include <cstdint>
#include <string>
#include <string_view>

#include "board/log_state.h"
#include "fuzz_checks.h"

namespace {

void Check(bool holds, const char* what) {
  if (!holds) {
    vh::fuzz::Fail(what);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const vh::board::LogStateRead read = vh::board::ParseLogState(bytes);
  if (!read.state) {
    Check(!read.why_not.empty(), "a state not read says why");
    return 0;
  }
  Check(read.why_not.empty(), "a state read has no reason against it");
  Check(vh::board::FormatLogState(*read.state) == bytes, "a state read is written back as it was");
  Check(read.state->scans.size() <= vh::board::kMaxStateScans, "at most the scans kept");
  for (const vh::board::DaysScan& scan : read.state->scans) {
    Check(scan.day_starts.size() == scan.days.size(), "a start place for each day");
    Check(scan.Start().offset <= scan.size, "a scan starts within what was read");
    Check(scan.StartDay() >= 0 || scan.last_place.has_value(), "every scan has a start");
  }
  return 0;
}
