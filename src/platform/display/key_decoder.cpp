#include "platform/display/key_decoder.h"

#include <algorithm>

#include "platform/display/cp437.h"
#include "platform/display/keys.h"
#include "platform/text/utf8.h"

namespace vh::display {
namespace {

struct Sequence {
  std::string_view bytes;  // after the Escape
  int key;
};

// The sequences terminals send for the keys the program uses: xterm and its
// kin in normal and application mode, the VT220 forms, rxvt and the Linux
// console.
constexpr Sequence kSequences[] = {
    {"[A", keys::kUp},         {"[B", keys::kDown},       {"[C", keys::kRight},
    {"[D", keys::kLeft},       {"OA", keys::kUp},         {"OB", keys::kDown},
    {"OC", keys::kRight},      {"OD", keys::kLeft},       {"[H", keys::kHome},
    {"[F", keys::kEnd},        {"OH", keys::kHome},       {"OF", keys::kEnd},
    {"[1~", keys::kHome},      {"[4~", keys::kEnd},       {"[7~", keys::kHome},
    {"[8~", keys::kEnd},       {"[2~", keys::kIns},       {"[3~", keys::kDel},
    {"[5~", keys::kPgUp},      {"[6~", keys::kPgDn},      {"OP", keys::kF1},
    {"[11~", keys::kF1},       {"[[A", keys::kF1},        {"OQ", keys::kF2},
    {"[12~", keys::kF2},       {"[[B", keys::kF2},        {"[Z", keys::kShiftTab},
    {"[1;5F", keys::kCtrlEnd}, {"[4;5~", keys::kCtrlEnd}, {"[8^", keys::kCtrlEnd},
    {"OM", keys::kEnter},
};

constexpr char kEsc = '\x1B';

bool IsParameter(unsigned char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool IsIntermediate(unsigned char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool IsFinal(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

int LookUp(std::string_view bytes) {
  for (const Sequence& s : kSequences) {
    if (s.bytes == bytes) {
      return s.key;
    }
  }
  return keys::kUnknown;
}

// The key of a single byte below 80h.
int ByteKey(unsigned char c) {
  switch (c) {
    case 0x00:
      return keys::kUnknown;  // 0 means "no key" to the entry field
    case 0x7F:
    case 0x08:
      return keys::kBackspace;
    // Enter sends CR (the back end keeps the terminal from turning it into
    // LF); LF is Ctrl-J, a control key like the others.
    default:
      return c;
  }
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  while (!pending_.empty() && DecodeOne(false) == Step::kDone) {
  }
}

void KeyDecoder::TimedOut() {
  while (!pending_.empty()) {
    DecodeOne(true);
  }
}

std::optional<InputEvent> KeyDecoder::Next() {
  if (events_.empty()) {
    return std::nullopt;
  }
  InputEvent event = events_.front();
  events_.pop_front();
  return event;
}

KeyDecoder::Step KeyDecoder::DecodeOne(bool flush) {
  const auto c = static_cast<unsigned char>(pending_[0]);
  if (c == static_cast<unsigned char>(kEsc)) {
    return DecodeEscape(flush);
  }
  if (c >= 0x80) {
    return DecodeCharacter(flush);
  }
  EmitKey(ByteKey(c));
  Consume(1);
  return Step::kDone;
}

KeyDecoder::Step KeyDecoder::DecodeEscape(bool flush) {
  if (pending_.size() < 2) {
    return WaitOrCut(flush);
  }
  const auto second = static_cast<unsigned char>(pending_[1]);
  if (second == static_cast<unsigned char>(kEsc)) {
    // Escape pressed twice: the first one stands alone.
    EmitKey(keys::kEscape);
    Consume(1);
    return Step::kDone;
  }
  if (second != '[' && second != 'O') {
    return DecodeAlt(flush);
  }
  const char third = pending_.size() > 2 ? pending_[2] : '\0';
  if (second == '[' && third == '<') {
    return DecodeSgrMouse(flush);
  }
  if (second == '[' && third == 'M') {
    return DecodeX10Mouse(flush);
  }
  if (second == '[' && third == '[') {
    return DecodeConsoleKey(flush);
  }
  return DecodeControlSequence(flush);
}

KeyDecoder::Step KeyDecoder::WaitOrCut(bool flush) {
  if (!flush) {
    return Step::kNeedMore;
  }
  // Whatever waits is all there is: the sequence is cut short.
  EmitKey(pending_.size() == 1 ? keys::kEscape : keys::kUnknown);
  pending_.clear();
  return Step::kDone;
}

// ESC [ < button ; column ; row, then M for a press or m for a release.
KeyDecoder::Step KeyDecoder::DecodeSgrMouse(bool flush) {
  int params[3] = {0, 0, 0};
  int n = 0;
  for (std::size_t i = 3; i < pending_.size(); ++i) {
    const auto d = static_cast<unsigned char>(pending_[i]);
    if (d >= '0' && d <= '9') {
      if (params[n] < 100000) {
        params[n] = params[n] * 10 + (d - '0');
      }
    } else if (d == ';' && n < 2) {
      ++n;
    } else if ((d == 'M' || d == 'm') && n == 2) {
      EmitMouse(params[0], params[1], params[2], d == 'm', (params[0] & 32) != 0);
      Consume(i + 1);
      return Step::kDone;
    } else {
      EmitKey(keys::kUnknown);
      Consume(i + 1);
      return Step::kDone;
    }
  }
  return WaitOrCut(flush);
}

// ESC [ M and three bytes, each 32 more than its value.
KeyDecoder::Step KeyDecoder::DecodeX10Mouse(bool flush) {
  if (pending_.size() < 6) {
    return WaitOrCut(flush);
  }
  const int button = static_cast<unsigned char>(pending_[3]) - 32;
  const int col = static_cast<unsigned char>(pending_[4]) - 32;
  const int row = static_cast<unsigned char>(pending_[5]) - 32;
  Consume(6);
  EmitMouse(button, col, row, false, (button & 32) != 0);
  return Step::kDone;
}

// The Linux console's function keys: ESC [ [ and a letter.
KeyDecoder::Step KeyDecoder::DecodeConsoleKey(bool flush) {
  if (pending_.size() < 4) {
    return WaitOrCut(flush);
  }
  EmitKey(LookUp(std::string_view(pending_).substr(1, 3)));
  Consume(4);
  return Step::kDone;
}

// ESC [ or ESC O, then parameters, intermediates and one final byte. rxvt
// ends modified keys with '$' as well.
KeyDecoder::Step KeyDecoder::DecodeControlSequence(bool flush) {
  const bool csi = pending_[1] == '[';
  std::size_t i = 2;
  while (i < pending_.size() && IsParameter(static_cast<unsigned char>(pending_[i]))) {
    ++i;
  }
  while (i < pending_.size() && IsIntermediate(static_cast<unsigned char>(pending_[i])) &&
         !(csi && pending_[i] == '$')) {
    ++i;
  }
  if (i >= pending_.size()) {
    return WaitOrCut(flush);
  }
  const auto final_byte = static_cast<unsigned char>(pending_[i]);
  if (IsFinal(final_byte) || final_byte == '$') {
    EmitKey(LookUp(std::string_view(pending_).substr(1, i)));
    Consume(i + 1);
  } else {
    // Not a sequence after all: one unknown key for what came so far.
    EmitKey(keys::kUnknown);
    Consume(i);
  }
  return Step::kDone;
}

// Alt with a key: one unknown key, the whole of a UTF-8 character included.
KeyDecoder::Step KeyDecoder::DecodeAlt(bool flush) {
  const std::size_t length = 1 + Utf8SequenceLength(static_cast<unsigned char>(pending_[1]));
  if (pending_.size() < length && !flush) {
    return Step::kNeedMore;
  }
  EmitKey(keys::kUnknown);
  Consume(std::min(length, pending_.size()));
  return Step::kDone;
}

KeyDecoder::Step KeyDecoder::DecodeCharacter(bool flush) {
  const Utf8Char c = DecodeUtf8(pending_);
  if (c.status == Utf8Status::kTruncated && !flush) {
    return Step::kNeedMore;
  }
  Consume(c.length);
  const int byte = c.status == Utf8Status::kCharacter ? UnicodeToCp437(c.code_point) : -1;
  // A glyph of a control byte (☺ for 01h, ♪ for 0Dh) typed or pasted is no
  // control key: it must not act as Enter or Backspace.
  EmitKey(byte < 0x20 ? keys::kUnknown : byte);
  return Step::kDone;
}

void KeyDecoder::EmitMouse(int button, int col, int row, bool release, bool motion) {
  mouse_.x = 8 * (col > 1 ? col - 1 : 0);
  mouse_.y = 8 * (row > 1 ? row - 1 : 0);
  const int which = button & 3;
  if (button & 64) {
    // The wheel: only the position counts.
  } else if (motion) {
    // Movement reports say what is held (3: nothing).
    mouse_.left = which == 0;
    mouse_.right = which == 2;
  } else if (which == 0) {
    mouse_.left = !release;
  } else if (which == 2) {
    mouse_.right = !release;
  } else if (which == 3) {
    mouse_.left = mouse_.right = false;  // X10 does not say which was let go
  }
  events_.push_back({true, 0, mouse_});
}

}  // namespace vh::display
