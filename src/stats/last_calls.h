#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "board/call_record.h"

namespace vh::stats {

/// The calls with the greatest keys of all those added (board::CallOrderKey:
/// the last of a day in the bulletin's order), at most `capacity` of them:
/// a day of any number of calls takes the same memory.
class LastCalls {
 public:
  explicit LastCalls(std::size_t capacity) : capacity_(capacity) {}

  /// Adds a call under its key (compared byte by byte, unsigned); keeps it
  /// when it is among the last `capacity` so far.
  void Add(std::string key, const board::CallRecord& call);
  /// Adds what another holds.
  void Merge(const LastCalls& other);
  /// The calls kept, in the order of their keys.
  std::vector<board::CallRecord> InOrder() const;

 private:
  std::size_t capacity_;
  // A heap whose front holds the least key: each key and its call's bytes
  // (board::EncodeCallRecord).
  std::vector<std::pair<std::string, std::string>> heap_;
};

}  // namespace vh::stats
