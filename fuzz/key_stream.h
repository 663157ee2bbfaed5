#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "platform/display/keys.h"

namespace vh::fuzz {

/// A key code from the fuzzer's bytes: mostly the keys the dialogs act on,
/// sometimes any character code, now and then any 16-bit code at all.
inline int NextKey(FuzzedDataProvider& data) {
  static constexpr int kKeys[] = {
      keys::kBackspace, keys::kTab,  keys::kEnter, keys::kEscape, keys::kShiftTab, keys::kF1,
      keys::kF2,        keys::kHome, keys::kUp,    keys::kPgUp,   keys::kLeft,     keys::kRight,
      keys::kEnd,       keys::kDown, keys::kPgDn,  keys::kIns,    keys::kDel,      keys::kCtrlEnd,
      keys::kUnknown,   'a',         ' ',          0xB0};
  const std::uint8_t pick = data.ConsumeIntegral<std::uint8_t>();
  if (pick < 128) {
    return kKeys[pick % (sizeof kKeys / sizeof kKeys[0])];
  }
  if (pick < 250) {
    return data.ConsumeIntegral<std::uint8_t>();
  }
  return data.ConsumeIntegral<std::uint16_t>();
}

}  // namespace vh::fuzz
