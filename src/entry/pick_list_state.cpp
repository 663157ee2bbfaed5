#include "entry/pick_list_state.h"

#include <algorithm>
#include <cmath>

#include "platform/display/keys.h"

namespace vh::entry {

PickLayout LayoutFor(std::span<const str::Text> items) {
  PickLayout layout;
  std::size_t longest = 12;
  for (const str::Text& item : items) {
    longest = std::max(longest, item.size());
  }
  layout.width = static_cast<int>(std::min<std::size_t>(longest, 36));
  layout.window_width = layout.width + 24;
  // Half the window on each side of column 40; a window of an odd width
  // has its half column rounded to the even neighbour.
  layout.x0 = static_cast<int>(std::nearbyint(40.0 - layout.window_width / 2.0));
  layout.text_col = layout.x0 + 5;
  layout.button_col = layout.x0 + layout.width + 10;
  layout.bar_col = layout.x0 + layout.width + 6;
  layout.step = static_cast<int>(items.size() / 7);
  return layout;
}

PickState StartPick(int lb, int count) {
  PickState s;
  s.lb = lb;
  s.ub = lb + count - 1;
  s.current = lb;
  return s;
}

void PickKey(PickState& s, int key) {
  switch (key) {
    case keys::kDown:
      if (s.focus == Focus::kList && s.current < s.ub) {
        ++s.current;
        if (s.row < kListRows - 1) {
          ++s.row;
        }
      }
      break;
    case keys::kUp:
      if (s.focus == Focus::kList && s.current > s.lb) {
        --s.current;
        if (s.row > 0) {
          --s.row;
        }
      }
      break;
    case keys::kTab:
      s.focus = s.focus == Focus::kList ? Focus::kOk
                : s.focus == Focus::kOk ? Focus::kCancel
                                        : Focus::kList;
      break;
    case keys::kShiftTab:
      s.focus = s.focus == Focus::kList     ? Focus::kCancel
                : s.focus == Focus::kCancel ? Focus::kOk
                                            : Focus::kList;
      break;
    case keys::kEnter:
      s.closed = true;
      s.cancelled = s.focus == Focus::kCancel;
      break;
    case keys::kEscape:
      s.closed = true;
      s.cancelled = true;
      break;
    default:
      break;
  }
}

MouseArea HitArea(const PickLayout& layout, int row, int col) {
  const bool on_buttons = col >= layout.button_col + 2 && col <= layout.button_col + 7;
  if (row >= kListTop && row < kListTop + kListRows && col >= layout.x0 + 2 &&
      col <= layout.x0 + layout.width + 4) {
    return MouseArea::kList;
  }
  if (row == kOkRow && on_buttons) {
    return MouseArea::kOk;
  }
  if (row == kCancelRow && on_buttons) {
    return MouseArea::kCancel;
  }
  if (row == kListTop && col == layout.bar_col) {
    return MouseArea::kUp;
  }
  if (row == kListTop + kListRows - 1 && col == layout.bar_col) {
    return MouseArea::kDown;
  }
  return MouseArea::kNone;
}

std::optional<int> PickClick(PickState& s, MouseArea area, int row) {
  switch (area) {
    case MouseArea::kList: {
      const int clicked = row - kListTop;
      if (clicked == s.row) {
        s.focus = Focus::kOk;
        return keys::kEnter;
      }
      const int d = clicked - s.row;
      if (s.current + d <= s.ub) {  // a blank row below the last item moves nothing
        s.current += d;
        s.row = clicked;
      }
      s.focus = Focus::kList;
      return std::nullopt;
    }
    case MouseArea::kOk:
      s.focus = Focus::kOk;
      return keys::kEnter;
    case MouseArea::kCancel:
      s.focus = Focus::kCancel;
      return keys::kEscape;
    case MouseArea::kUp:
      s.focus = Focus::kList;
      return keys::kUp;
    case MouseArea::kDown:
      s.focus = Focus::kList;
      return keys::kDown;
    case MouseArea::kNone:
      break;
  }
  return std::nullopt;
}

int ThumbRow(const PickState& s, const PickLayout& layout) {
  if (layout.step <= 0) {  // too few items to scroll: the thumb stays at the top
    return kTrackTop;
  }
  return std::min(kTrackTop + (s.current - s.lb) / layout.step, kTrackBottom);
}

}  // namespace vh::entry
