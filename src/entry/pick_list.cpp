#include "entry/pick_list.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "entry/pick_list_state.h"
#include "platform/display/keys.h"
#include "screen/classify_display.h"
#include "screen/draw_frame.h"

namespace vh::entry {
namespace {

// How long the waiting loop rests when neither key nor click came, and how
// long after an arrow click before a held button moves the list again.
constexpr int kIdlePollMs = 10;
constexpr int kArrowRepeatMs = 75;

constexpr int kTrackAttr = 112;
constexpr int kArrowAttr = 15;

// Draws one running pick list: its layout, colours and items, and every
// change of its state.
class PickDrawer {
 public:
  PickDrawer(kit::Kit& kit, const PickLayout& layout, std::span<const str::Text> items,
             int colour, int highlight)
      : kit_(kit), l_(layout), items_(items), colour_(colour), highlight_(highlight) {}

  void Open(std::string_view heading) {
    kit_.OpenWindow(5, l_.x0, 16, l_.window_width, colour_, 4, 4, -1);
    screen::DrawFrame(kit_, 5, l_.x0, 16, l_.window_width, 5, colour_);
    screen::DrawFrame(kit_, 9, l_.x0 + 3, 11, l_.width + 4, 9, colour_);
    screen::DrawFrame(kit_, 10, l_.button_col, 3, 10, 5, colour_);
    screen::DrawFrame(kit_, 16, l_.button_col, 3, 10, 5, colour_);
    kit_.PrintAt(5, 36, " PickList ", colour_);
    kit_.PrintAt(7, 40 - static_cast<int>(heading.size()) / 2, heading, colour_);
    kit_.PrintAt(kOkRow, l_.button_col + 4, "OK", colour_);
    kit_.PrintAt(kCancelRow, l_.button_col + 2, "Cancel", colour_);
    kit_.PrintAt(kListTop, l_.bar_col, "\x18", kArrowAttr);
    DrawTrack(kTrackTop);
    kit_.PrintAt(kListTop + kListRows - 1, l_.bar_col, "\x19", kArrowAttr);
  }

  void FillList(const PickState& s) {
    kit_.ScrollArea(1, kListTop, l_.text_col - 1, kListTop + kListRows - 1,
                    l_.text_col + l_.width, 0, colour_);
    for (int r = 0; r < kListRows; ++r) {
      PrintItem(s, s.Top() + r, r);
    }
    Bar(s.row, highlight_);
  }

  // Brings the screen from what `before` showed to what `after` shows.
  void Update(const PickState& before, const PickState& after) {
    if (before.row != after.row || before.Top() != after.Top()) {
      Bar(before.row, colour_);
      const int delta = after.Top() - before.Top();
      if (delta != 0) {
        Scroll(after, delta);
        DrawTrack(ThumbRow(after, l_));
      }
      Bar(after.row, highlight_);
    }
    if (before.focus != after.focus) {
      Button(kOkRow, after.focus == Focus::kOk);
      Button(kCancelRow, after.focus == Focus::kCancel);
    }
  }

 private:
  void PrintItem(const PickState& s, int index, int r) {
    str::Text text;
    if (index >= s.lb && index <= s.ub) {
      text = items_[static_cast<std::size_t>(index - s.lb)];
    }
    text.resize(static_cast<std::size_t>(l_.width), ' ');
    kit_.PrintAt(kListTop + r, l_.text_col, text, colour_);
  }

  void Scroll(const PickState& s, int delta) {
    const int bottom = kListTop + kListRows - 1;
    const int lines = std::abs(delta);
    if (lines >= kListRows) {
      for (int r = 0; r < kListRows; ++r) {
        PrintItem(s, s.Top() + r, r);
      }
      return;
    }
    kit_.ScrollArea(delta > 0 ? 0 : 1, kListTop, l_.text_col - 1, bottom, l_.text_col + l_.width,
                    lines, colour_);
    const int first = delta > 0 ? kListRows - lines : 0;
    for (int r = first; r < first + lines; ++r) {
      PrintItem(s, s.Top() + r, r);
    }
  }

  void DrawTrack(int thumb_row) {
    for (int r = kTrackTop; r <= kTrackBottom; ++r) {
      kit_.PrintAt(r, l_.bar_col, "\xB0", kTrackAttr);  // ░
    }
    kit_.PrintAt(thumb_row, l_.bar_col, "\xDB", kTrackAttr);  // █
  }

  void Bar(int r, int attr) {
    kit_.FillAttribute(kListTop + r, l_.text_col - 1, 1, l_.width + 2, attr);
  }

  void Button(int r, bool lit) {
    kit_.FillAttribute(r, l_.button_col + 2, 1, 6, lit ? highlight_ : colour_);
  }

  kit::Kit& kit_;
  const PickLayout& l_;
  std::span<const str::Text> items_;
  int colour_;
  int highlight_;
};

}  // namespace

void PickList(kit::Kit& kit, int& result, std::string_view heading,
              std::span<const str::Text> items, int lb, int colour, int& mouse_flag) {
  int is_colour = 0;
  int mode = 0;
  int memory = 0;
  screen::ClassifyDisplay(kit, is_colour, mode, memory);
  const int attr = colour == 0 ? 112 : colour;
  const int highlight = (attr == 112 || is_colour != 0) ? 14 : 112;

  const PickLayout layout = LayoutFor(items);
  const auto longest_heading = static_cast<std::size_t>(layout.window_width - 8);
  if (heading.size() > longest_heading) {
    heading = heading.substr(0, longest_heading);
  }

  PickDrawer drawer(kit, layout, items, attr, highlight);
  drawer.Open(heading);
  if (mouse_flag != 0) {
    kit.MouseSaveState();
    mouse_flag = kit.MouseReset();
  }
  const bool mouse = mouse_flag != 0;

  PickState state = StartPick(lb, static_cast<int>(items.size()));
  drawer.FillList(state);
  if (mouse) {
    kit.MouseShow();
  }

  int rest_ms = 0;
  while (!state.closed) {
    // Wait for a key, or for a click that stands for one.
    std::optional<int> key;
    kit.Flush();
    while (!key) {
      if (!mouse) {
        key = kit.ReadKey();
        break;
      }
      if (rest_ms > 0) {
        kit.Pause(rest_ms);
        rest_ms = 0;
      }
      if (kit.KeyWaiting()) {
        key = kit.ReadKey();
        break;
      }
      int left = 0;
      int right = 0;
      int x = 0;
      int y = 0;
      kit.MouseStatus(left, right, x, y);
      const int row = y / 8 + 1;
      const MouseArea area =
          left != 0 ? HitArea(layout, row, x / 8 + 1) : MouseArea::kNone;
      if (area == MouseArea::kNone) {
        rest_ms = kIdlePollMs;
        continue;
      }
      kit.MouseHide();
      const PickState before = state;
      key = PickClick(state, area, row);
      drawer.Update(before, state);
      kit.MouseShow();
      if (area == MouseArea::kUp || area == MouseArea::kDown) {
        rest_ms = kArrowRepeatMs;  // a held arrow goes on moving the list
      } else {
        kit.Flush();
        // The button must come up before anything else happens; a key
        // typed meanwhile also ends the wait, so a release the terminal
        // never reported cannot hang the dialog.
        while (left != 0 && !kit.KeyWaiting()) {
          kit.Pause(kIdlePollMs);
          kit.MouseStatus(left, right, x, y);
        }
      }
    }
    const PickState before = state;
    PickKey(state, *key);
    drawer.Update(before, state);
  }

  // An empty list has nothing to choose.
  result = (state.cancelled || items.empty()) ? -1 : state.current;
  kit.CloseWindow(-1);
  if (mouse) {
    kit.MouseRestoreState();
  }
}

}  // namespace vh::entry
