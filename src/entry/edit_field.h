#pragma once

#include <string_view>

#include "entry/edit_state.h"
#include "platform/kit/kit.h"
#include "platform/text/byte_text.h"

namespace vh::entry {

/// Where a field stands on the screen and its cursor's shape in overwrite
/// mode (insert mode starts the shape at line 1).
struct FieldPlace {
  int row = 1;
  int col = 1;
  int start_line = 11;
  int end_line = 12;
};

/// Redraws the field: moves the view to the cursor, prints the shown part
/// at the field's place in the console's current colours, and puts the
/// visible cursor on its character with the shape of the current mode.
void ShowField(console::Console& console, EditState& state, const FieldPlace& place);

/// What an entry field gives back: the text, padded with blanks to the
/// field's length, and how editing ended.
struct EditResult {
  str::Text text;
  EditEnd end = EditEnd::kEnter;
};

/// Edits one line of text at the console cursor (see EditOptions):
/// overwrite and insert modes, F1 shows the help. Enter, Escape (the text
/// goes back to the default), F2, Up or Shift+Tab, Down or Tab, PgUp, PgDn
/// and the extra key end it.
EditResult EditField(kit::Kit& kit, const EditOptions& options);

}  // namespace vh::entry
