#pragma once

#include <string_view>

#include "platform/text/byte_text.h"

namespace vh::entry {

/// The working state of one entry field: the text (always exactly
/// field_length bytes), the cursor, the part of the text shown and the
/// typing mode. Editing changes it through ApplyKey; nothing here draws.
struct EditState {
  str::Text text;
  int field_length = 1;
  int display_width = 1;  // columns shown: field_length when the whole text fits
  int cursor = 1;         // 1..field_length
  int view_left = 1;      // first and last text position shown;
  int view_right = 1;     // view_right - view_left + 1 == display_width
  bool insert = false;
  bool mask = false;
  str::Text allowed;  // the allowed set, trimmed of blanks; empty accepts all
  int extra_key = 0;  // a key code that ends editing with EditEnd::kExtraKey; 0 for none
};

/// What an entry field is asked to edit, and how.
struct EditOptions {
  /// Bytes the text holds, at least 1.
  int field_length = 1;
  /// Columns shown, the text scrolling sideways with the cursor; 0,
  /// negative, or not smaller than field_length shows the whole text.
  int display_width = 0;
  /// The text the field starts with, and goes back to on Escape.
  std::string_view default_text;
  /// The only characters that can be typed (blanks at its ends do not
  /// count); empty accepts all.
  std::string_view allowed;
  /// Shows "*" in place of the text.
  bool mask = false;
  /// A key code that also ends editing (EditEnd::kExtraKey); 0 for none.
  /// Tested before every other key. A code from 1 to 7 also makes Enter end
  /// editing as the ending of that number (1 Escape, with the default text
  /// back).
  int extra_key = 0;
  /// The help topic F1 shows.
  std::string_view help_topic;
  /// True: F1 shows help_topic itself; false: the list of topics, opened on it.
  bool help_topic_direct = true;
};

/// How editing ended. The numbers are the endings' codes, which an extra
/// key can name to make Enter end editing that way.
enum class EditEnd {
  kEnter = 0,
  kEscape,  // the text goes back to the default
  kF2,
  kPrevious,  // Up or Shift+Tab
  kNext,      // Down or Tab
  kPgUp,
  kPgDn,
  kExtraKey,  // EditOptions::extra_key
};

/// A new field: the default text padded with blanks and cut to
/// field_length (at least 1), the cursor and view at the start, overwrite
/// mode.
EditState StartEdit(const EditOptions& options);

/// The default text as the field holds it: padded with blanks, cut to length.
str::Text PadToField(std::string_view text, int field_length);

/// What a key asks of the caller once the state has been changed.
enum class KeyEffect {
  kNone,  // keep editing
  kBell,  // a key the field cannot use: sound the bell
  kHelp,  // F1: show the help topic
  kEnd,   // editing ends; `end` tells how
};

struct KeyOutcome {
  KeyEffect effect = KeyEffect::kNone;
  /// With kEnd: how editing ended.
  EditEnd end = EditEnd::kEnter;
};

/// Acts on one key code as ReadKey delivers it. The extra key is tested
/// before every other key. Never throws; the text keeps its length and the
/// cursor stays within 1..field_length whatever the key.
KeyOutcome ApplyKey(EditState& state, int key);

/// Moves the view so that it holds the cursor: a cursor left of the view
/// puts it on the view's first column, right of it on the last.
void FollowCursor(EditState& state);

/// What the field shows: display_width bytes from view_left on, with the
/// text masked by "*" up to its last non-blank byte and left of the cursor.
str::Text ShownSlice(const EditState& state);

}  // namespace vh::entry
