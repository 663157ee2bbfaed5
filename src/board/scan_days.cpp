/*
 * Tells which of a scan's days a log date belongs to by comparing its raw bytes, without parsing
 * them. A window's dates go once into a fixed hash table, which lookups probe and the date list is
 * rebuilt from; today's date is kept as text until the clock's day changes.
 */
#include "board/scan_days.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vh::board {
namespace {

std::uint64_t Word(const char* date) {
  std::uint64_t word = 0;
  std::memcpy(&word, date, kLogDateSize);
  return word;
}

// The product's top bits pick the slot: 0 to 1023 for 10 bits. A bits of 0 would shift by 64,
// which is undefined.
std::size_t Slot(std::uint64_t word, int bits) {
  return static_cast<std::size_t>((word * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
}

}  // namespace

ScanDays ScanDays::Today(const system::Clock& clock) {
  ScanDays days;
  // Only the address is kept, so the clock must outlive this object and its copies.
  days.clock_ = &clock;
  return days;
}

ScanDays ScanDays::Window(const std::vector<system::Date>& days) {
  if (days.empty() || days.size() > kMaxDays) {
    throw std::invalid_argument("a window of 1 to " + std::to_string(kMaxDays) + " days");
  }
  ScanDays window;
  const std::size_t mask = window.slot_dates_.size() - 1;
  for (std::size_t k = 0; k < days.size(); ++k) {
    const std::string text = system::DateText(days[k]);
    const std::uint64_t word = Word(text.data());
    std::size_t slot = Slot(word, kSlotBits);
    // Equal dates start at the same slot, so a repeat is met before an empty slot.
    while (window.slot_dates_[slot] != 0) {
      if (window.slot_dates_[slot] == word) {
        throw std::invalid_argument("two days of the window are both " + text);
      }
      slot = (slot + 1) & mask;
    }
    window.slot_dates_[slot] = word;
    window.slot_days_[slot] = static_cast<std::int16_t>(k);
    ++window.window_size_;
  }
  return window;
}

int ScanDays::FindInWindow(const char* date) {
  const std::uint64_t word = Word(date);
  const std::size_t mask = slot_dates_.size() - 1;
  // At most 366 of 1024 slots are filled, so a miss reaches an empty one; it leaves found_
  // unchanged.
  for (std::size_t slot = Slot(word, kSlotBits);; slot = (slot + 1) & mask) {
    if (slot_dates_[slot] == word) {
      return found_ = slot_days_[slot];
    }
    if (slot_dates_[slot] == 0) {
      return -1;
    }
  }
}

std::vector<std::string> ScanDays::Dates() const {
  if (clock_ != nullptr) {
    return {system::DateText(clock_->Today())};
  }
  std::vector<std::string> dates(window_size_);
  // Slots lie in hash order; the stored index puts each date back in its place.
  for (std::size_t slot = 0; slot < slot_dates_.size(); ++slot) {
    if (slot_dates_[slot] != 0) {
      std::string& date = dates[static_cast<std::size_t>(slot_days_[slot])];
      date.resize(kLogDateSize);
      std::memcpy(date.data(), &slot_dates_[slot], kLogDateSize);
    }
  }
  return dates;
}

void ScanDays::MakeToday(const system::Date& date) {
  const std::string text = system::DateText(date);
  std::memcpy(today_, text.data(), std::min(text.size(), sizeof today_));
  date_ = date;
  made_ = true;
}

}  // namespace vh::board
