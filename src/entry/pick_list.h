#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/kit/kit.h"
#include "platform/text/byte_text.h"

namespace vh::entry {

/// How a pick list looks and what it answers to.
struct PickOptions {
  /// The line above the list, cut to fit the window.
  std::string_view heading;
  /// The index of the first item; the others follow one by one.
  int first_index = 0;
  /// The dialog's attribute; 0 for 112 (black on grey).
  int attr = 0;
  /// Clicks choose too, when a mouse can be had.
  bool mouse = false;
};

/// A modal pick list titled " PickList ": the heading, a scrolling list of
/// the items, a scroll bar, OK and Cancel. Keys: Up, Down (list focus
/// only), Tab, Shift+Tab, Enter, Escape; with options.mouse, clicks too.
/// Returns the chosen item's index, or nothing when the sysop cancelled or
/// the list is empty. The screen and the mouse are as they were afterwards.
std::optional<int> PickList(kit::Kit& kit,
                            std::span<const str::Text> items,
                            const PickOptions& options);

}  // namespace vh::entry
