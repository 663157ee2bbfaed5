#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "board/call_record.h"

namespace vh::board {

/// How a run orders the calls it gathers from its logs.
enum class CallOrder {
  /// By day, within a day as the calls stand in their log (one log).
  kLogOrder,
  /// By day, within a day by log-on time (its first 5 bytes compared as
  /// bytes), the same time in the order of the logs, then in each log's
  /// own (the node logs of a pattern).
  kByLogOnTime,
};

/// The key whose bytes, compared as unsigned, put a call where `order`
/// wants it among a run's calls: `log` is its log's index, `number` its
/// place among the calls handed on from that log, from 0. Keys of two
/// calls are never equal, so the order is whole: byte for byte that of a
/// stable sort of the calls in the order their logs gave them.
std::string CallOrderKey(CallOrder order,
                         const CallRecord& call,
                         std::size_t log,
                         std::uint64_t number);

}  // namespace vh::board
