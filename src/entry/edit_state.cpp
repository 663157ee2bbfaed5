#include "entry/edit_state.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/display/keys.h"

namespace vh::entry {
namespace {

KeyOutcome End(EditEnd end) {
  return {KeyEffect::kEnd, end};
}

// Enter ends editing the way the extra key's code names when that code is
// one of the endings' numbers (1 Escape ... 7 the extra key), so a caller
// can make Enter act as any other ending; otherwise it is EditEnd::kEnter.
EditEnd EnterEnd(int extra_key) {
  if (extra_key > 0 && extra_key <= static_cast<int>(EditEnd::kExtraKey)) {
    return static_cast<EditEnd>(extra_key);
  }
  return EditEnd::kEnter;
}

// The keys that end editing, each with its ending (Enter's depends on the
// extra key).
struct KeyEnding {
  int key;
  EditEnd end;
};
constexpr KeyEnding kKeyEndings[] = {
    {keys::kEscape, EditEnd::kEscape}, {keys::kF2, EditEnd::kF2},
    {keys::kUp, EditEnd::kPrevious},   {keys::kShiftTab, EditEnd::kPrevious},
    {keys::kDown, EditEnd::kNext},     {keys::kTab, EditEnd::kNext},
    {keys::kPgUp, EditEnd::kPgUp},     {keys::kPgDn, EditEnd::kPgDn},
};

std::optional<EditEnd> EndingOf(int key) {
  for (const KeyEnding& ending : kKeyEndings) {
    if (ending.key == key) {
      return ending.end;
    }
  }
  return std::nullopt;
}

// Home, End, Left and Right: true when the key was one of them.
bool MoveCursor(EditState& s, int key) {
  switch (key) {
    case keys::kHome:
      s.cursor = 1;
      return true;
    case keys::kEnd:  // just past the last non-blank
      s.cursor = s.field_length;
      while (s.cursor >= 2 && s.text[static_cast<std::size_t>(s.cursor - 2)] == ' ') {
        --s.cursor;
      }
      return true;
    case keys::kLeft:
      if (s.cursor > 1) {
        --s.cursor;
      }
      return true;
    case keys::kRight:
      if (s.cursor < s.field_length) {
        ++s.cursor;
      }
      return true;
    default:
      return false;
  }
}

// Ctrl+End (blanks from the cursor on), Del and Ins: true when the key was
// one of them. The text keeps its length.
bool EditInPlace(EditState& s, int key) {
  const auto at = static_cast<std::size_t>(s.cursor - 1);
  switch (key) {
    case keys::kCtrlEnd:
      s.text.replace(at, str::Text::npos, s.text.size() - at, ' ');
      return true;
    case keys::kDel:
      s.text.erase(at, 1);
      s.text.push_back(' ');
      return true;
    case keys::kIns:
      s.insert = !s.insert;
      return true;
    default:
      return false;
  }
}

// Backspace blanks the byte left of the cursor and moves onto it; at the
// first position there is none.
KeyOutcome RubOut(EditState& s) {
  if (s.cursor == 1) {
    return {KeyEffect::kBell};
  }
  --s.cursor;
  s.text[static_cast<std::size_t>(s.cursor - 1)] = ' ';
  return {};
}

// Any other key types its character, inserted or over the one at the
// cursor, when it is one the field takes.
KeyOutcome TypeKey(EditState& s, int key) {
  // Extended keys are 65536 minus a scan code: never a typed character.
  if (key < 32 || key > 255) {
    return {KeyEffect::kBell};
  }
  const char c = static_cast<char>(key);
  if (!s.allowed.empty() && s.allowed.find(c) == str::Text::npos) {
    return {KeyEffect::kBell};
  }
  const auto at = static_cast<std::size_t>(s.cursor - 1);
  if (s.insert) {
    s.text.insert(at, 1, c);
    s.text.resize(static_cast<std::size_t>(s.field_length));  // the last byte falls off
  } else {
    s.text[at] = c;
  }
  if (s.cursor < s.field_length) {
    ++s.cursor;
  }
  return {};
}

}  // namespace

str::Text PadToField(std::string_view text, int field_length) {
  str::Text padded(text.substr(0, static_cast<std::size_t>(field_length)));
  padded.resize(static_cast<std::size_t>(field_length), ' ');
  return padded;
}

EditState StartEdit(const EditOptions& options) {
  EditState s;
  s.field_length = std::max(options.field_length, 1);
  s.display_width = (options.display_width <= 0 || options.display_width >= s.field_length)
                        ? s.field_length
                        : options.display_width;
  s.text = PadToField(options.default_text, s.field_length);
  s.allowed = str::Trim(options.allowed);
  s.mask = options.mask;
  s.extra_key = options.extra_key;
  s.cursor = 1;
  s.view_left = 1;
  s.view_right = s.display_width;
  return s;
}

KeyOutcome ApplyKey(EditState& s, int key) {
  if (s.extra_key != 0 && key == s.extra_key) {
    return End(EditEnd::kExtraKey);
  }
  if (key == keys::kEnter) {
    return End(EnterEnd(s.extra_key));
  }
  if (const std::optional<EditEnd> end = EndingOf(key)) {
    return End(*end);
  }
  if (key == keys::kF1) {
    return {KeyEffect::kHelp};
  }
  if (MoveCursor(s, key) || EditInPlace(s, key)) {
    return {};
  }
  if (key == keys::kBackspace) {
    return RubOut(s);
  }
  return TypeKey(s, key);
}

void FollowCursor(EditState& s) {
  if (s.cursor < s.view_left) {
    s.view_left = s.cursor;
    s.view_right = s.cursor + s.display_width - 1;
  } else if (s.cursor > s.view_right) {
    s.view_right = s.cursor;
    s.view_left = s.cursor - s.display_width + 1;
  }
}

str::Text ShownSlice(const EditState& s) {
  str::Text shown = s.text;
  if (s.mask) {
    const auto last = s.text.find_last_not_of(' ');
    int n = last == str::Text::npos ? 0 : static_cast<int>(last) + 1;
    if (n < s.cursor) {
      n = s.cursor - 1;
    }
    shown = PadToField(str::Text(static_cast<std::size_t>(n), '*'), s.field_length);
  }
  return shown.substr(static_cast<std::size_t>(s.view_left - 1),
                      static_cast<std::size_t>(s.display_width));
}

}  // namespace vh::entry
