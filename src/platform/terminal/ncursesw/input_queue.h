#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string_view>

#include "platform/display/backend.h"
#include "platform/display/key_decoder.h"

namespace vh::terminal {

/// What the terminal has sent, decoded into keys and mouse states that
/// wait in order to be taken, and the mouse as the last state taken left
/// it. Mouse reports are kept only while reporting is on, and a move with
/// the same buttons replaces the one still waiting before it.
class InputQueue {
 public:
  using Clock = std::chrono::steady_clock;

  /// Takes in bytes read from the terminal at `now`.
  void Feed(std::string_view bytes, Clock::time_point now);
  /// How many milliseconds a half-read escape sequence may still wait at
  /// `now` for its next byte (0 when its time is up); nothing when none is
  /// half read.
  std::optional<int> EscapeWaitLeft(Clock::time_point now) const;
  /// True while an escape sequence is half read.
  bool Pending() const { return decoder_.Pending(); }
  /// No more bytes of a half-read escape sequence came in time: it is
  /// taken as the keys it stands for.
  void TimeOut();

  bool reporting() const { return reporting_; }
  /// Mouse reports on or off; off releases the buttons.
  void set_reporting(bool on);

  /// Queues a key the back end itself gives (keys::kResize), after what
  /// came before it.
  void PushKey(int key) { events_.push_back({.is_mouse = false, .key = key, .mouse = {}}); }

  bool empty() const { return events_.empty(); }
  bool KeyNext() const { return !events_.empty() && !events_.front().is_mouse; }
  bool MouseNext() const { return !events_.empty() && events_.front().is_mouse; }
  /// Takes the event at the front.
  display::InputEvent Take();
  /// Takes the mouse state at the front (MouseNext) as the mouse's.
  void TakeMouse() { mouse_ = Take().mouse; }
  const display::MouseState& mouse() const { return mouse_; }

 private:
  void Queue(const display::InputEvent& event);
  void Drain();

  display::KeyDecoder decoder_;
  Clock::time_point last_byte_{};
  std::deque<display::InputEvent> events_;
  display::MouseState mouse_{};
  bool reporting_ = false;
};

}  // namespace vh::terminal
