#pragma once

#include <optional>
#include <span>

#include "platform/text/byte_text.h"

namespace vh::entry {

/// Where the pick list's parts stand, all worked out from the width of its
/// longest item.
struct PickLayout {
  int width = 12;         // the columns an item shows: its longest, 12 to 36
  int window_width = 36;  // width + 24
  int x0 = 22;            // the window's left column: it stands centred on column 40
  int text_col = 27;      // x0 + 5: the first column of the item texts
  int button_col = 44;    // x0 + width + 10: the left column of both buttons
  int bar_col = 40;       // x0 + width + 6: the scroll bar, the list box's right border
  int step = 0;           // items per scroll-bar cell: count / 7
};

/// The layout for these items: the width of their longest, cut to 12..36.
PickLayout LayoutFor(std::span<const str::Text> items);

/// Rows of the screen the list shows its nine items on, and the scroll bar's track.
inline constexpr int kListTop = 10;
inline constexpr int kListRows = 9;
inline constexpr int kTrackTop = 11;
inline constexpr int kTrackBottom = 17;
inline constexpr int kOkRow = 11;      // the row of "OK" inside its button
inline constexpr int kCancelRow = 17;  // the row of "Cancel"

/// Which part of the dialog holds the keyboard.
enum class Focus { kList = 1, kOk = 2, kCancel = 3 };

/// The state of a running pick list; nothing here draws.
struct PickState {
  int lb = 0;
  int ub = 0;       // lb - 1 for an empty list
  int current = 0;  // the highlighted index
  int row = 0;      // its place among the nine visible rows, 0..8
  Focus focus = Focus::kList;
  bool closed = false;
  bool cancelled = false;
  /// The index shown on the first visible row.
  int Top() const { return current - row; }
};

/// A new list of `count` items from index lb: the first highlighted, the list focused.
PickState StartPick(int lb, int count);

/// Acts on a key code: Up and Down move the highlight while the list has
/// the focus (the view follows at the edges), Tab and Shift+Tab cycle the
/// focus, Enter closes (cancelled when Cancel has the focus), Escape closes
/// cancelled; other keys do nothing.
void PickKey(PickState& state, int key);

/// The parts of the dialog a click can land on.
enum class MouseArea { kNone, kList, kOk, kCancel, kUp, kDown };

/// The area that holds the screen cell (row, col), tested in the order
/// list, OK, Cancel, up arrow, down arrow.
MouseArea HitArea(const PickLayout& layout, int row, int col);

/// Acts on a left-button press on an area; `row` is the screen row of the
/// pointer. Returns the key code the press stands for (Enter, Escape, Up or
/// Down), or nothing when it only moved the highlight or gave the focus.
std::optional<int> PickClick(PickState& state, MouseArea area, int row);

/// The screen row of the scroll-bar thumb for the highlighted item.
int ThumbRow(const PickState& state, const PickLayout& layout);

}  // namespace vh::entry
