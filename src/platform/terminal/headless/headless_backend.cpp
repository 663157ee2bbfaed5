#include "platform/terminal/headless/headless_backend.h"

namespace vh::terminal {

void HeadlessBackend::Script(const std::vector<Input>& inputs) {
  script_.insert(script_.end(), inputs.begin(), inputs.end());
}

void HeadlessBackend::ScriptKeys(const std::vector<int>& keys) {
  script_.insert(script_.end(), keys.begin(), keys.end());
}

void HeadlessBackend::Present(display::CellScreen& screen) {
  screen.ClearDirty();
  ++presents_;
}

std::optional<int> HeadlessBackend::PollKey(int timeout_ms) {
  // A wait lets the mouse reports scripted before the next key arrive, as a
  // terminal's would; a look without waiting leaves them for Mouse().
  if (timeout_ms != 0) {
    while (!script_.empty() && std::holds_alternative<display::MouseState>(script_.front())) {
      mouse_ = std::get<display::MouseState>(script_.front());
      script_.pop_front();
    }
  }
  if (!script_.empty() && std::holds_alternative<int>(script_.front())) {
    const int key = std::get<int>(script_.front());
    script_.pop_front();
    idle_polls_ = 0;
    return key;
  }
  CountIdle();
  return std::nullopt;
}

display::MouseState HeadlessBackend::Mouse() {
  // One scripted state a call, so a press and its release are both seen.
  if (!script_.empty() && std::holds_alternative<display::MouseState>(script_.front())) {
    mouse_ = std::get<display::MouseState>(script_.front());
    script_.pop_front();
    idle_polls_ = 0;
  } else {
    // Waiting for a held button to come up is a wait too: with no mouse
    // state next in the script it would never end.
    CountIdle();
  }
  return mouse_;
}

void HeadlessBackend::CountIdle() {
  if (++idle_polls_ > idle_limit_) {
    throw ScriptExhausted{};
  }
}

}  // namespace vh::terminal
