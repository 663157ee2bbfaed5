#pragma once

#include <string_view>

#include "platform/kit/kit.h"
#include "platform/text/basic_text.h"

namespace vh::entry {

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
