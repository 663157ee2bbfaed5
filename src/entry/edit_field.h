#pragma once

#include <string_view>

#include "entry/edit_state.h"
#include "platform/kit/kit.h"
#include "platform/text/basic_text.h"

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

/// Edits one line of text of exactly field_length bytes at the console
/// cursor, in a field display_width columns wide (0, or not smaller than
/// field_length: the whole text), scrolling sideways with the cursor.
/// Overwrite and insert modes, masking with "*" when mask_flag != 0, only
/// `allowed` characters when that set (trimmed of blanks) is not empty, F1
/// calls ShowHelp(0, "", help_flag, help_name).
///
/// exit_code: on entry the code of an extra key that ends editing with 7 (0
/// for none); on return 1 Escape (text back to the default), 2 F2, 3 Up or
/// Shift+Tab, 4 Down or Tab, 5 PgUp, 6 PgDn, 7 the extra key; Enter leaves
/// it as it came in. Returns the text, padded with blanks to field_length.
str::Text EditField(kit::Kit& kit, int field_length, int display_width,
                    std::string_view default_text, std::string_view allowed, int help_flag,
                    std::string_view help_name, int mask_flag, int& exit_code);

}  // namespace vh::entry
