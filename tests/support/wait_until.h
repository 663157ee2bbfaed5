#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace vh::testing {

/// Asks `done` every poll_ms until it holds; false when it still does not
/// after timeout_ms. A test that must catch a short moment (a run between
/// two writes) polls every millisecond.
inline bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 5000, int poll_ms = 20) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  do {
    if (done()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
  } while (std::chrono::steady_clock::now() < deadline);
  return done();
}

}  // namespace vh::testing
