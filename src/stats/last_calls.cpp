/*
 * Holds at most a fixed number of calls as encoded bytes, so that a full heap turns a call away
 * after one comparison with its least key. Merging decodes the other's calls and sends them
 * through the same Add.
 */
#include "stats/last_calls.h"

#include <algorithm>

namespace vh::stats {
namespace {

// The heap's order: the least key at its front.
bool After(const std::pair<std::string, std::string>& a,
           const std::pair<std::string, std::string>& b) {
  return a.first > b.first;  // std::string compares its bytes as unsigned char
}

}  // namespace

void LastCalls::Add(std::string key, const board::CallRecord& call) {
  if (capacity_ == 0) {
    return;
  }
  if (heap_.size() == capacity_) {
    // With capacity 2 and keys "b" and "d" held, "c" replaces "b", while "a" or a second "b" is
    // dropped.
    if (key <= heap_.front().first) {
      return;
    }
    std::pop_heap(heap_.begin(), heap_.end(), After);
    heap_.pop_back();
  }
  heap_.emplace_back(std::move(key), board::EncodeCallRecord(call));
  std::push_heap(heap_.begin(), heap_.end(), After);
}

void LastCalls::Merge(const LastCalls& other) {
  for (const auto& [key, bytes] : other.heap_) {
    Add(key, board::DecodeCallRecord(bytes));
  }
}

std::vector<board::CallRecord> LastCalls::InOrder() const {
  std::vector<std::pair<std::string, std::string>> sorted = heap_;
  std::sort(sorted.begin(), sorted.end());
  std::vector<board::CallRecord> calls;
  calls.reserve(sorted.size());
  for (const auto& [key, bytes] : sorted) {
    calls.push_back(board::DecodeCallRecord(bytes));
  }
  return calls;
}

}  // namespace vh::stats
