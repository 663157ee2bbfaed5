/*
 * Works out a pick list's geometry and tracks its highlight, focus and outcome. LayoutFor and
 * StartPick prepare the two structures, then PickKey applies each key to the state. A mouse press
 * takes two steps: HitArea names the part under the pointer, and PickClick either changes the
 * state itself or returns a key code that PickKey understands. Current and row move together so
 * that the top item never falls below lb.
 */
#include "entry/pick_list_state.h"

#include <algorithm>
#include <cmath>

#include "platform/display/keys.h"

namespace vh::entry {

// An odd window width puts x0 on a half column: width 13 gives window 37 and 21.5, so x0 is 22,
// while width 15 gives 39 and 20.5, so x0 is 20.
PickLayout LayoutFor(std::span<const str::Text> items) {
  PickLayout l;
  std::size_t longest = 12;
  for (const str::Text& item : items) {
    longest = std::max(longest, item.size());
  }
  l.width = static_cast<int>(std::min<std::size_t>(longest, 36));
  l.window_width = l.width + 24;
  // 40 - window_width / 2 with a half going to the even neighbour.
  l.x0 = static_cast<int>(std::nearbyint(40.0 - l.window_width / 2.0));
  l.text_col = l.x0 + 5;
  l.button_col = l.x0 + l.width + 10;
  l.bar_col = l.x0 + l.width + 6;
  l.step = static_cast<int>(items.size() / 7);
  return l;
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
        // On the bottom row only current grows, which scrolls the view: with lb 0, Down from item
        // 8 on row 8 gives item 9, still on row 8, and Top() becomes 1.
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

MouseArea HitArea(const PickLayout& l, int row, int col) {
  const bool on_buttons = col >= l.button_col + 2 && col <= l.button_col + 7;
  if (row >= kListTop && row < kListTop + kListRows && col >= l.x0 + 2 &&
      col <= l.x0 + l.width + 4) {
    return MouseArea::kList;
  }
  if (row == kOkRow && on_buttons) {
    return MouseArea::kOk;
  }
  if (row == kCancelRow && on_buttons) {
    return MouseArea::kCancel;
  }
  if (row == kListTop && col == l.bar_col) {
    return MouseArea::kUp;
  }
  if (row == kListTop + kListRows - 1 && col == l.bar_col) {
    return MouseArea::kDown;
  }
  return MouseArea::kNone;
}

std::optional<int> PickClick(PickState& s, MouseArea area, int row) {
  switch (area) {
    case MouseArea::kList: {
      const int clicked = row - kListTop;
      if (clicked == s.row) {
        // PickKey treats Enter as a cancel while Cancel has the focus, so the focus must move
        // first.
        s.focus = Focus::kOk;
        return keys::kEnter;
      }
      // Current and row shift by the same amount, so the view stays put: item 12 on row 4, clicked
      // at row 6, becomes item 14 with Top() still 8.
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
      // PickKey ignores the arrows unless the list has the focus.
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

int ThumbRow(const PickState& s, const PickLayout& l) {
  if (l.step <= 0) {  // too few items to scroll: the thumb stays at the top
    return kTrackTop;
  }
  // The division rounds down, so late items can overshoot the track: with 20 items step is 2, and
  // offset 19 gives 11 + 9 = 20, cut to 17.
  return std::min(kTrackTop + (s.current - s.lb) / l.step, kTrackBottom);
}

}  // namespace vh::entry
