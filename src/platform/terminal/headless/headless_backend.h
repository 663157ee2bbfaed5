#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <variant>
#include <vector>

#include "platform/display/backend.h"

namespace vh::terminal {

/// A back end without a terminal: for tests, fuzzing and runs from cron.
/// Input is a script of keys and mouse states consumed in order; it records
/// the bells and the time it was asked to pause (it never pauses).
///
/// PollKey takes the next key when one is at the front of the script; a
/// PollKey that may wait (timeout not 0) first applies the mouse states
/// scripted before that key, as a terminal's reports would arrive during the
/// wait, while PollKey(0) leaves them for Mouse(). Mouse() applies one
/// scripted mouse state a call, so a press and its release are both seen: a
/// click is {left down at x, y} then {left up}.
class HeadlessBackend : public display::Backend {
 public:
  using Input = std::variant<int, display::MouseState>;  // a key code, or a new mouse state

  /// Appends keys (and mouse states) to the script.
  void Script(const std::vector<Input>& inputs);
  void ScriptKeys(const std::vector<int>& keys);
  /// Number of scripted inputs not yet consumed.
  std::size_t Remaining() const { return script_.size(); }

  /// After this many polls in a row that find nothing, a wait throws
  /// ScriptExhausted (so a test or fuzz input that ends early cannot hang).
  void set_idle_limit(int polls) { idle_limit_ = polls; }
  /// Whether MouseAvailable answers yes.
  void set_mouse_available(bool yes) { mouse_available_ = yes; }
  void set_display_code(std::uint16_t code) { display_code_ = code; }
  /// How many rows ShownRows answers, as a smaller terminal would.
  void set_shown_rows(int rows) { shown_rows_ = rows; }

  int bells() const { return bells_; }
  long slept_ms() const { return slept_ms_; }
  int presents() const { return presents_; }
  bool mouse_reporting() const { return mouse_reporting_; }
  int suspends() const { return suspends_; }

  bool IsTerminal() const override { return false; }
  int ShownRows() const override { return shown_rows_; }
  void Present(display::CellScreen& screen) override;
  std::optional<int> PollKey(int timeout_ms) override;
  void Sleep(int ms) override { slept_ms_ += ms; }
  void Bell() override { ++bells_; }
  std::uint16_t DisplayCode() const override { return display_code_; }
  bool MouseAvailable() const override { return mouse_available_; }
  void SetMouseReporting(bool on) override { mouse_reporting_ = on; }
  display::MouseState Mouse() override;
  void Suspend() override { ++suspends_; }
  void Resume(display::CellScreen& screen) override { screen.MarkDirty(); }

 private:
  void CountIdle();
  std::deque<Input> script_;
  display::MouseState mouse_{};
  int idle_polls_ = 0;
  int idle_limit_ = 10000;
  bool mouse_available_ = true;
  bool mouse_reporting_ = false;
  std::uint16_t display_code_ = 0x1008;
  int shown_rows_ = display::kRows;
  int bells_ = 0;
  long slept_ms_ = 0;
  int presents_ = 0;
  int suspends_ = 0;
};

/// Thrown by the headless back end when a wait finds its script used up.
/// It is no std::exception, so that no program takes it for a failure of
/// its run (CaughtFailure throws it on): it reaches the test or fuzz input
/// whose script ended early.
struct ScriptExhausted {
  const char* what() const noexcept { return "the scripted input ran out"; }
};

}  // namespace vh::terminal
