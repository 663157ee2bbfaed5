#pragma once

#include <span>
#include <string_view>

#include "platform/kit/kit.h"
#include "platform/text/basic_text.h"

namespace vh::entry {

/// A modal pick list titled " PickList ": a heading, a scrolling list of the
/// items (index lb for items[0], lb + 1 for items[1], ...), a scroll bar, OK
/// and Cancel. Keys: Up, Down (list focus only), Tab, Shift+Tab, Enter,
/// Escape; with mouse_flag != 0 and a mouse, clicks too.
///
/// result: the chosen index, or -1 when cancelled. colour: the dialog's
/// attribute, 0 for 112. mouse_flag: on return -1 when a mouse answered, 0
/// when none did or when 0 was passed.
void PickList(kit::Kit& kit, int& result, std::string_view heading,
              std::span<const str::Text> items, int lb, int colour, int& mouse_flag);

}  // namespace vh::entry
