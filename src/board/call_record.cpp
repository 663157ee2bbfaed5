/*
 * Flattens a call into one byte string and rebuilds it. Encoding and decoding walk the same two
 * member tables, so the tables' order is the layout: each text behind its 32-bit length, then the
 * counters, then the day. Decoding consumes the bytes from the front through one Taker, so its
 * reads must follow the order of the writes.
 */
#include "board/call_record.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace vh::board {
namespace {

// The texts of a call in the order they are written.
constexpr str::Text CallRecord::*kTexts[] = {
    &CallRecord::name,     &CallRecord::location,  &CallRecord::speed,  &CallRecord::on_time,
    &CallRecord::off_time, &CallRecord::how_ended, &CallRecord::minutes};
constexpr str::Single CallRecord::*kCounters[] = {&CallRecord::uploads, &CallRecord::downloads,
                                                  &CallRecord::messages, &CallRecord::new_users};

// Values in this machine's own order: the bytes never leave the process.
template <typename T>
void Put(std::string& bytes, T value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

class Taker {
 public:
  explicit Taker(std::string_view bytes) : bytes_(bytes) {}
  template <typename T>
  T Take() {
    T value;
    // Copied out because a value can stand at any offset: after a two-byte name the next length
    // starts at byte 6.
    std::memcpy(&value, Bytes(sizeof value).data(), sizeof value);
    return value;
  }
  std::string_view Bytes(std::size_t size) {
    // Checked before the view shrinks: remove_prefix past the end is undefined.
    if (size > bytes_.size()) {
      throw std::length_error("a call's bytes cut short");
    }
    const std::string_view taken = bytes_.substr(0, size);
    bytes_.remove_prefix(size);
    return taken;
  }

 private:
  std::string_view bytes_;
};

}  // namespace

std::string EncodeCallRecord(const CallRecord& call) {
  std::string bytes;
  // The 1 is for the day, stored as wide as a text's length.
  std::size_t size = sizeof(std::int32_t) * (1 + std::size(kTexts)) + sizeof(str::Single) * 4;
  for (const auto text : kTexts) {
    size += (call.*text).size();
  }
  bytes.reserve(size);
  for (const auto text : kTexts) {
    Put(bytes, static_cast<std::uint32_t>((call.*text).size()));
    bytes += call.*text;
  }
  for (const auto counter : kCounters) {
    Put(bytes, call.*counter);
  }
  Put(bytes, static_cast<std::int32_t>(call.day));
  return bytes;
}

CallRecord DecodeCallRecord(std::string_view bytes) {
  Taker taker(bytes);
  CallRecord call;
  for (const auto text : kTexts) {
    call.*text = taker.Bytes(taker.Take<std::uint32_t>());
  }
  for (const auto counter : kCounters) {
    call.*counter = taker.Take<str::Single>();
  }
  call.day = taker.Take<std::int32_t>();
  return call;
}

}  // namespace vh::board
