#include "entry/edit_state.h"

#include <algorithm>
#include <string>

#include "platform/display/keys.h"

namespace vh::entry {
namespace {

std::string_view TrimBlanks(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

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

void TypeCharacter(EditState& s, char c) {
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
  s.allowed = str::Text(TrimBlanks(options.allowed));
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
  const auto at = static_cast<std::size_t>(s.cursor - 1);
  switch (key) {
    case keys::kCtrlEnd:
      s.text.replace(at, str::Text::npos, s.text.size() - at, ' ');
      return {};
    case keys::kDel:
      s.text.erase(at, 1);
      s.text.push_back(' ');
      return {};
    case keys::kIns:
      s.insert = !s.insert;
      return {};
    case keys::kPgDn:
      return End(EditEnd::kPgDn);
    case keys::kDown:
    case keys::kTab:
      return End(EditEnd::kNext);
    case keys::kEnd:
      s.cursor = s.field_length;
      while (s.cursor >= 2 && s.text[static_cast<std::size_t>(s.cursor - 2)] == ' ') {
        --s.cursor;
      }
      return {};
    case keys::kRight:
      if (s.cursor < s.field_length) {
        ++s.cursor;
      }
      return {};
    case keys::kLeft:
      if (s.cursor > 1) {
        --s.cursor;
      }
      return {};
    case keys::kPgUp:
      return End(EditEnd::kPgUp);
    case keys::kUp:
    case keys::kShiftTab:
      return End(EditEnd::kPrevious);
    case keys::kHome:
      s.cursor = 1;
      return {};
    case keys::kF2:
      return End(EditEnd::kF2);
    case keys::kF1:
      return {KeyEffect::kHelp};
    case keys::kBackspace:
      if (s.cursor == 1) {
        return {KeyEffect::kBell};
      }
      --s.cursor;
      s.text[static_cast<std::size_t>(s.cursor - 1)] = ' ';
      return {};
    case keys::kEscape:
      return End(EditEnd::kEscape);
    case keys::kEnter:
      return End(EnterEnd(s.extra_key));
    default:
      break;
  }
  // Extended keys are 65536 minus a scan code: never a typed character.
  if (key >= 32 && key <= 255) {
    const char c = static_cast<char>(key);
    if (!s.allowed.empty() && s.allowed.find(c) == str::Text::npos) {
      return {KeyEffect::kBell};
    }
    TypeCharacter(s, c);
    return {};
  }
  return {KeyEffect::kBell};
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
