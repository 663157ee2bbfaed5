#pragma once

#include <functional>
#include <optional>

#include "platform/display/headless_backend.h"

namespace vh::fuzz {

/// The headless back end with a check run each time a dialog waits for
/// input, so the screen can be inspected between any two keys.
class WatchedBackend : public display::HeadlessBackend {
 public:
  /// The check; it aborts the run (the fuzzer reports it) on a fault.
  std::function<void()> on_wait;

  std::optional<int> PollKey(int timeout_ms) override {
    if (on_wait) {
      on_wait();
    }
    return HeadlessBackend::PollKey(timeout_ms);
  }
  display::MouseState Mouse() override {
    if (on_wait) {
      on_wait();
    }
    return HeadlessBackend::Mouse();
  }
};

/// Stops the fuzzer with a message when a check fails.
[[noreturn]] void Fail(const char* what);

/// A screen full of varied glyphs and colours, so that a cell a dialog
/// wrongly leaves changed stands out.
void PaintBackground(display::CellScreen& screen, unsigned seed);

}  // namespace vh::fuzz
