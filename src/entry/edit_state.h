#pragma once

#include <string_view>

#include "platform/text/basic_text.h"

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
  int extra_key = 0;  // a key code that ends editing with exit code 7; 0 for none
};

/// A new field: the default text padded with blanks and cut to
/// field_length (at least 1), the cursor and view at the start, overwrite
/// mode. display_width 0, negative, or not smaller than field_length shows
/// the whole text.
EditState StartEdit(int field_length, int display_width, std::string_view default_text,
                    std::string_view allowed, bool mask, int extra_key);

/// The default text as the field holds it: padded with blanks, cut to length.
str::Text PadToField(std::string_view text, int field_length);

/// What a key asks of the caller once the state has been changed.
enum class KeyEffect {
  kNone,  // keep editing
  kBell,  // a key the field cannot use: sound the bell
  kHelp,  // F1: show the help topic
  kEnd,   // editing ends; exit_code tells how
};

struct KeyOutcome {
  KeyEffect effect = KeyEffect::kNone;
  /// With kEnd: the exit code, or 0 when Enter leaves the caller's code as it was.
  int exit_code = 0;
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
