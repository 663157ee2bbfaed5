/*
 * Runs terminal bytes through the key decoder and queues the finished events in order. Feed and
 * TimeOut both end in Drain, which empties the decoder through Queue, where mouse events are
 * filtered and merged.
 */
#include "platform/terminal/ncursesw/input_queue.h"

namespace vh::terminal {

void InputQueue::Feed(std::string_view bytes, Clock::time_point now) {
  decoder_.Feed(bytes);
  last_byte_ = now;
  Drain();
}

std::optional<int> InputQueue::EscapeWaitLeft(Clock::time_point now) const {
  if (!decoder_.Pending()) {
    return std::nullopt;
  }
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(now - last_byte_).count();
  const int left = display::KeyDecoder::kEscapeTimeoutMs - static_cast<int>(waited);
  // Held at 0 once the time is up, since poll takes a negative timeout as no limit.
  return left > 0 ? left : 0;
}

void InputQueue::TimeOut() {
  decoder_.TimedOut();
  Drain();
}

void InputQueue::set_reporting(bool on) {
  reporting_ = on;
  if (!on) {
    mouse_.left = mouse_.right = false;
  }
}

display::InputEvent InputQueue::Take() {
  // The queue must not be empty: front() on an empty deque is undefined.
  const display::InputEvent event = events_.front();
  events_.pop_front();
  return event;
}

void InputQueue::Queue(const display::InputEvent& event) {
  if (event.is_mouse) {
    if (!reporting_) {
      return;
    }
    // A move with the same buttons replaces the last one still waiting.
    if (!events_.empty() && events_.back().is_mouse &&
        events_.back().mouse.left == event.mouse.left &&
        events_.back().mouse.right == event.mouse.right) {
      // Left down at x 5, then at x 6, leaves one event; a release has other buttons and is
      // appended.
      events_.back() = event;
      return;
    }
  }
  events_.push_back(event);
}

void InputQueue::Drain() {
  while (const auto event = decoder_.Next()) {
    Queue(*event);
  }
}

}  // namespace vh::terminal
