#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/backend.h"

namespace vh::display {

/// One thing a caller did at the terminal: a key (as ReadKey delivers it) or
/// a new mouse state.
struct InputEvent {
  bool is_mouse = false;
  int key = 0;
  MouseState mouse{};
  bool operator==(const InputEvent&) const = default;
};

/// Turns the bytes a terminal sends into key codes and mouse states. It reads
/// nothing itself: the back end feeds it what it read and tells it when the
/// escape timeout passed without more bytes, so the timing can be tested.
///
/// Keys: Backspace is 8 for 08h and 7Fh; Enter is CR (13), while LF is
/// Ctrl-J (10) like any other control byte; a UTF-8 character becomes its
/// code page 437 byte; escape sequences come from a table. An escape
/// sequence not in the table, Alt with a key (Escape then the key), a NUL,
/// malformed UTF-8 and a character code page 437 lacks are each one
/// keys::kUnknown. SGR (1006) and X10 mouse reports become mouse
/// states in units of 8 a cell from 0.
class KeyDecoder {
 public:
  /// How long a lone Escape waits for the rest of a sequence.
  static constexpr int kEscapeTimeoutMs = 30;

  /// Takes bytes read from the terminal and decodes what is complete.
  void Feed(std::string_view bytes);
  /// No byte came for kEscapeTimeoutMs: what waits is decoded as it stands
  /// (a lone Escape is 27, the start of a sequence one unknown key).
  void TimedOut();
  /// True when bytes wait for the rest of a sequence.
  bool Pending() const { return !pending_.empty(); }
  /// The next decoded event, oldest first; nullopt when there is none.
  std::optional<InputEvent> Next();

 private:
  enum class Step { kDone, kNeedMore };
  Step DecodeOne(bool flush);
  // Each Decode step decodes what starts pending_, or asks for more bytes
  // (flush: there are no more, so what waits is decoded as it stands).
  Step DecodeEscape(bool flush);
  Step DecodeSgrMouse(bool flush);
  Step DecodeX10Mouse(bool flush);
  Step DecodeConsoleKey(bool flush);
  Step DecodeControlSequence(bool flush);
  Step DecodeAlt(bool flush);
  Step DecodeCharacter(bool flush);
  // kNeedMore; with flush, one key for the sequence cut short.
  Step WaitOrCut(bool flush);
  void EmitKey(int key) { events_.push_back({false, key, {}}); }
  void EmitMouse(int button, int col, int row, bool release, bool motion);
  void Consume(std::size_t n) { pending_.erase(0, n); }

  std::string pending_;
  std::deque<InputEvent> events_;
  MouseState mouse_{};
};

}  // namespace vh::display
