#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/cell_screen.h"
#include "platform/terminal/headless/headless_backend.h"

namespace vh::testing {

/// The headless back end, keeping what the program showed so a test can
/// look at a modal dialog while it ran:
/// - a shot of the screen each time a key is handed out (shots()[i] is
///   what showed when the i-th key was read): of the watched screen, or
///   without one of the screen as last shown;
/// - the screen as last shown at each pause of half a second or more,
///   where a sysop gets to read it, and, when asked, at every Present;
/// - hooks run at every Present (before it shows) and before every look
///   for a key or at the mouse.
class RecordingBackend : public terminal::HeadlessBackend {
 public:
  struct Shot {
    std::string text;   // TextSnapshot()
    std::string attrs;  // AttrSnapshot()
    display::Cursor cursor;
    bool mouse_reporting = false;
  };
  struct Pause {
    int ms;
    display::CellScreen screen;
  };
  static constexpr int kReadingPauseMs = 500;

  /// Shots are taken of this screen, the kit's, as it stands (its cursor
  /// too, which moves without a Present).
  void Watch(const display::CellScreen& screen) { watched_ = &screen; }
  const std::vector<Shot>& shots() const { return shots_; }
  void ClearShots() { shots_.clear(); }
  /// Keeps a copy of the screen at every Present from now on.
  void KeepEveryFrame() { keep_frames_ = true; }
  const std::vector<display::CellScreen>& frames() const { return frames_; }
  const std::vector<Pause>& pauses() const { return pauses_; }
  /// The screen as last shown.
  const display::CellScreen& shown() const { return shown_; }

  /// Run at every Present, with the screen about to be shown.
  std::function<void(display::CellScreen&)> on_present;
  /// Run before every look for a key or at the mouse.
  std::function<void()> on_wait;

  void Present(display::CellScreen& screen) override {
    if (on_present) {
      on_present(screen);
    }
    HeadlessBackend::Present(screen);
    shown_ = screen;
    if (keep_frames_) {
      frames_.push_back(screen);
    }
  }
  void Sleep(int ms) override {
    HeadlessBackend::Sleep(ms);
    if (ms >= kReadingPauseMs) {
      pauses_.push_back({ms, shown_});
    }
  }
  std::optional<int> PollKey(int timeout_ms) override {
    if (on_wait) {
      on_wait();
    }
    const std::optional<int> key = HeadlessBackend::PollKey(timeout_ms);
    if (key) {
      const display::CellScreen& screen = watched_ != nullptr ? *watched_ : shown_;
      shots_.push_back(
          {screen.TextSnapshot(), screen.AttrSnapshot(), screen.cursor(), mouse_reporting()});
    }
    return key;
  }
  display::MouseState Mouse() override {
    if (on_wait) {
      on_wait();
    }
    return HeadlessBackend::Mouse();
  }

 private:
  const display::CellScreen* watched_ = nullptr;
  std::vector<Shot> shots_;
  bool keep_frames_ = false;
  std::vector<display::CellScreen> frames_;
  std::vector<Pause> pauses_;
  display::CellScreen shown_;
};

/// A mouse state with the pointer on a screen cell.
inline display::MouseState PointerAt(int row, int col, bool left) {
  return {left, false, 8 * (col - 1), 8 * (row - 1)};
}

}  // namespace vh::testing
