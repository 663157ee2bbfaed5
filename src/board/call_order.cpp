#include "board/call_order.h"

#include <algorithm>

namespace vh::board {
namespace {

constexpr std::size_t kLogOnBytes = 5;

// Big-endian, so that bytes compare as the numbers do.
void PutNumber(std::string& key, std::uint64_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
    key += static_cast<char>((value >> shift) & 0xFF);
  }
}

}  // namespace

std::string CallOrderKey(CallOrder order,
                         const CallRecord& call,
                         std::size_t log,
                         std::uint64_t number) {
  std::string key;
  key.reserve(4 + kLogOnBytes + 1 + 4 + 8);
  PutNumber(key, static_cast<std::uint32_t>(std::max(call.day, 0)), 4);
  if (order == CallOrder::kByLogOnTime) {
    // A time shorter than 5 bytes is padded with NULs and followed by its
    // length, so that it comes before every longer time it begins, as a
    // comparison of the texts puts it.
    const std::string_view on = std::string_view(call.on_time).substr(0, kLogOnBytes);
    key += on;
    key.append(kLogOnBytes - on.size(), '\0');
    key += static_cast<char>(on.size());
  }
  PutNumber(key, log, 4);
  PutNumber(key, number, 8);
  return key;
}

}  // namespace vh::board
