#include "entry/pick_list.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "entry/classify_display.h"
#include "entry/pick_list_state.h"
#include "frames/draw_frame.h"
#include "platform/display/keys.h"

namespace vh::entry {
namespace {

// How long the waiting loop rests when neither key nor click came, and how
// long after an arrow click before a held button moves the list again.
constexpr int kIdlePollMs = 10;
constexpr int kArrowRepeatMs = 75;

// The dialog's frames: single lines, raised or sunken.
constexpr frames::FrameStyle kRaisedFrame{.line = kit::Line::kSingle,
                                          .shade = frames::Shade::kRaised};
constexpr frames::FrameStyle kSunkenFrame{.line = kit::Line::kSingle,
                                          .shade = frames::Shade::kSunken};

constexpr int kTrackAttr = 112;
constexpr int kArrowAttr = 15;

// The dialog's attribute and that of the highlight bar and the lit button.
struct PickColours {
  int attr;
  int highlight;
};

// Draws one running pick list: its layout, colours and items, and every
// change of its state.
class PickDrawer {
 public:
  PickDrawer(kit::Kit& kit,
             const PickLayout& layout,
             std::span<const str::Text> items,
             PickColours colours)
      : kit_(kit),
        layout_(layout),
        items_(items),
        colour_(colours.attr),
        highlight_(colours.highlight) {}

  void Open(std::string_view heading) {
    const kit::Area window{
        .top = 5, .left = layout_.x0, .height = 16, .width = layout_.window_width};
    kit_.OpenWindow(window, {.attr = colour_,
                             .frame = kit::Line::kDoubleSides,
                             .shadow = kit::Shadow::kSeeThroughRight,
                             .grow_delay_ms = kit::kEffectStepMs});
    frames::DrawFrame(kit_, window, kRaisedFrame, colour_);
    frames::DrawFrame(kit_,
                      {.top = 9, .left = layout_.x0 + 3, .height = 11, .width = layout_.width + 4},
                      kSunkenFrame, colour_);
    frames::DrawFrame(kit_, {.top = 10, .left = layout_.button_col, .height = 3, .width = 10},
                      kRaisedFrame, colour_);
    frames::DrawFrame(kit_, {.top = 16, .left = layout_.button_col, .height = 3, .width = 10},
                      kRaisedFrame, colour_);
    kit_.PrintAt({.row = window.top, .col = 36}, " PickList ", colour_);
    kit_.PrintAt({.row = 7, .col = 40 - static_cast<int>(heading.size()) / 2}, heading, colour_);
    kit_.PrintAt({.row = kOkRow, .col = layout_.button_col + 4}, "OK", colour_);
    kit_.PrintAt({.row = kCancelRow, .col = layout_.button_col + 2}, "Cancel", colour_);
    kit_.PrintAt({.row = kListTop, .col = layout_.bar_col}, "\x18", kArrowAttr);
    DrawTrack(kTrackTop);
    kit_.PrintAt({.row = kListTop + kListRows - 1, .col = layout_.bar_col}, "\x19", kArrowAttr);
  }

  void FillList(const PickState& s) {
    kit_.ScrollArea(ListArea(), kit::ScrollDirection::kDown, 0, colour_);
    for (int r = 0; r < kListRows; ++r) {
      PrintItem(s, r);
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
        DrawTrack(ThumbRow(after, layout_));
      }
      Bar(after.row, highlight_);
    }
    if (before.focus != after.focus) {
      Button(kOkRow, after.focus == Focus::kOk);
      Button(kCancelRow, after.focus == Focus::kCancel);
    }
  }

 private:
  // The item on one of the nine visible rows (0..8), or blanks below the last.
  void PrintItem(const PickState& s, int visible_row) {
    const int index = s.Top() + visible_row;
    str::Text text;
    if (index >= s.lb && index <= s.ub) {
      text = items_[static_cast<std::size_t>(index - s.lb)];
    }
    text.resize(static_cast<std::size_t>(layout_.width), ' ');
    kit_.PrintAt({.row = kListTop + visible_row, .col = layout_.text_col}, text, colour_);
  }

  void Scroll(const PickState& s, int delta) {
    const int lines = std::abs(delta);
    if (lines >= kListRows) {
      for (int r = 0; r < kListRows; ++r) {
        PrintItem(s, r);
      }
      return;
    }
    kit_.ScrollArea(ListArea(), delta > 0 ? kit::ScrollDirection::kUp : kit::ScrollDirection::kDown,
                    lines, colour_);
    const int first = delta > 0 ? kListRows - lines : 0;
    for (int r = first; r < first + lines; ++r) {
      PrintItem(s, r);
    }
  }

  // The rows of the list and a column either side of its texts.
  kit::Area ListArea() const {
    return {.top = kListTop,
            .left = layout_.text_col - 1,
            .height = kListRows,
            .width = layout_.width + 2};
  }

  void DrawTrack(int thumb_row) {
    for (int r = kTrackTop; r <= kTrackBottom; ++r) {
      kit_.PrintAt({.row = r, .col = layout_.bar_col}, "\xB0", kTrackAttr);  // ░
    }
    kit_.PrintAt({.row = thumb_row, .col = layout_.bar_col}, "\xDB", kTrackAttr);  // █
  }

  void Bar(int visible_row, int attr) {
    kit_.FillAttribute({.top = kListTop + visible_row,
                        .left = layout_.text_col - 1,
                        .height = 1,
                        .width = layout_.width + 2},
                       attr);
  }

  void Button(int row, bool lit) {
    kit_.FillAttribute({.top = row, .left = layout_.button_col + 2, .height = 1, .width = 6},
                       lit ? highlight_ : colour_);
  }

  kit::Kit& kit_;
  const PickLayout& layout_;
  std::span<const str::Text> items_;
  int colour_;
  int highlight_;
};

// Where the running dialog's keys come from: the keyboard, and with a
// mouse the clicks that stand for keys. A click that only moves the
// highlight or gives the focus is drawn at once and the wait goes on.
class PickInput {
 public:
  PickInput(kit::Kit& kit, const PickLayout& layout, PickDrawer& drawer, bool mouse)
      : kit_(kit), layout_(layout), drawer_(drawer), mouse_(mouse) {}

  // The next key for the list, from the keyboard or a click on state's dialog.
  int Next(PickState& state) {
    kit_.Flush();
    if (!mouse_) {
      return kit_.ReadKey();
    }
    for (;;) {
      if (rest_ms_ > 0) {
        kit_.Pause(rest_ms_);
        rest_ms_ = 0;
      }
      if (kit_.KeyWaiting()) {
        return kit_.ReadKey();
      }
      const display::MouseState pointer = kit_.MouseStatus();
      const int row = pointer.y / 8 + 1;
      const MouseArea area =
          pointer.left ? HitArea(layout_, row, pointer.x / 8 + 1) : MouseArea::kNone;
      if (area == MouseArea::kNone) {
        rest_ms_ = kIdlePollMs;
        continue;
      }
      if (const std::optional<int> key = Click(state, area, row)) {
        return *key;
      }
    }
  }

 private:
  // Acts on a press on the area and draws what it changed; the key it
  // stands for, if any.
  std::optional<int> Click(PickState& state, MouseArea area, int row) {
    kit_.MouseHide();
    const PickState before = state;
    const std::optional<int> key = PickClick(state, area, row);
    drawer_.Update(before, state);
    kit_.MouseShow();
    if (area == MouseArea::kUp || area == MouseArea::kDown) {
      rest_ms_ = kArrowRepeatMs;  // a held arrow goes on moving the list
    } else {
      kit_.Flush();
      WaitForRelease();
    }
    return key;
  }

  // The button must come up before anything else happens; a key typed
  // meanwhile also ends the wait, so a release the terminal never
  // reported cannot hang the dialog.
  void WaitForRelease() {
    bool held = true;
    while (held && !kit_.KeyWaiting()) {
      kit_.Pause(kIdlePollMs);
      held = kit_.MouseStatus().left;
    }
  }

  kit::Kit& kit_;
  const PickLayout& layout_;
  PickDrawer& drawer_;
  bool mouse_;
  int rest_ms_ = 0;  // a rest before the next look at the keyboard and the mouse
};

}  // namespace

std::optional<int> PickList(kit::Kit& kit,
                            std::span<const str::Text> items,
                            const PickOptions& options) {
  int is_colour = 0;
  int mode = 0;
  int memory = 0;
  ClassifyDisplay(kit, is_colour, mode, memory);
  const int attr = options.attr == 0 ? 112 : options.attr;
  const int highlight = (attr == 112 || is_colour != 0) ? 14 : 112;

  const PickLayout layout = LayoutFor(items);
  const auto longest_heading = static_cast<std::size_t>(layout.window_width - 8);
  const std::string_view heading = options.heading.substr(0, longest_heading);

  PickDrawer drawer(kit, layout, items, {.attr = attr, .highlight = highlight});
  drawer.Open(heading);
  bool mouse = false;
  if (options.mouse) {
    kit.MouseSaveState();
    mouse = kit.MouseReset();
  }

  PickState state = StartPick(options.first_index, static_cast<int>(items.size()));
  drawer.FillList(state);
  if (mouse) {
    kit.MouseShow();
  }

  PickInput input(kit, layout, drawer, mouse);
  while (!state.closed) {
    const int key = input.Next(state);
    const PickState before = state;
    PickKey(state, key);
    drawer.Update(before, state);
  }

  kit.CloseWindow(kit::kEffectStepMs);
  if (mouse) {
    kit.MouseRestoreState();
  }
  // An empty list has nothing to choose.
  if (state.cancelled || items.empty()) {
    return std::nullopt;
  }
  return state.current;
}

}  // namespace vh::entry
