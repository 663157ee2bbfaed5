// The event search and the skim over any bytes, on every path this
// processor takes (SSE2 and AVX2, or NEON), against the scalar path that
// looks at one position at a time: the same event at the same place with
// the same CRs before it, and the same lines passed over, from any start,
// for either want. The bytes lie in a buffer of their exact size, so a
// round that reads past them is caught.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "board/log_event_search.h"
#include "board/log_skim.h"
#include "board/scan_days.h"
#include "board/search_path.h"
#include "fuzz_checks.h"
#include "platform/system/clock.h"

namespace {

using vh::board::LogEvent;
using vh::board::LogEventWanted;
using vh::board::ScanDays;
using vh::board::SearchPath;
using vh::board::Skim;

// Today is 12/03/93, the day the dictionary's dates name.
class FixedDay : public vh::system::Clock {
 public:
  vh::system::Date Today() const override { return {1993, 12, 3}; }
};

constexpr SearchPath kVectorPaths[] = {SearchPath::kSse2, SearchPath::kAvx2, SearchPath::kNeon};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const LogEventWanted wanted =
      in.ConsumeBool() ? LogEventWanted::kReadyOrDate : LogEventWanted::kSeparator;
  const auto start = in.ConsumeIntegral<std::uint16_t>();
  const std::string text = in.ConsumeRemainingBytesAsString();
  const auto exact = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(exact.get(), text.data(), text.size());
  const std::string_view bytes(exact.get(), text.size());
  const std::size_t from = start % (bytes.size() + 1);

  std::size_t scalar_crs = 0;
  const LogEvent expected = FindLogEvent(SearchPath::kScalar, bytes, from, wanted, scalar_crs);
  const FixedDay clock;
  ScanDays scalar_days = ScanDays::Today(clock);
  const Skim skimmed = SkimLines(SearchPath::kScalar, bytes, wanted, scalar_days);
  for (const SearchPath path : kVectorPaths) {
    if (!vh::board::CanTake(path)) {
      continue;
    }
    std::size_t crs = 0;
    const LogEvent event = FindLogEvent(path, bytes, from, wanted, crs);
    if (event.kind != expected.kind || event.at != expected.at || crs != scalar_crs) {
      vh::fuzz::Fail("a vector path found another event than the scalar one");
    }
    ScanDays days = ScanDays::Today(clock);
    const Skim skim = SkimLines(path, bytes, wanted, days);
    if (skim.consumed != skimmed.consumed || skim.lines != skimmed.lines ||
        skim.wanted != skimmed.wanted || skim.stop != skimmed.stop ||
        days.last_found() != scalar_days.last_found()) {
      vh::fuzz::Fail("a vector path skimmed otherwise than the scalar one");
    }
  }
  return 0;
}
