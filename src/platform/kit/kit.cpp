/*
 * Draws into one in-memory cell screen and hands it to the back end at chosen moments. The waits
 * for keys, mouse and pauses present a changed screen first, so the user sees what the program is
 * waiting on. Windows form a stack: opening one saves the cells it is about to cover, and closing
 * puts the newest set back, so windows come down in reverse order. The progress box is an ordinary
 * window on that stack, recognised by the stack depth noted when it opened.
 */
#include "platform/kit/kit.h"

#include <algorithm>
#include <cstdlib>

#include "platform/system/process.h"

namespace vh::kit {
namespace {

using display::kCols;
using display::kRows;

constexpr int kKeySliceMs = 100;  // how long a wait for a key goes without checking for signals
// Grow draws steps 1 to 4 only; the fifth would be the full window, which OpenWindow draws itself.
constexpr int kGrowSteps = 5;

// The progress box and its bar.
constexpr Area kProgressBox{.top = 10, .left = 15, .height = 6, .width = 50};
constexpr WindowStyle kProgressStyle{.frame = Line::kSingle,
                                     .shadow = Shadow::kNone,
                                     .grow_delay_ms = 0};
// These are absolute screen positions inside kProgressBox: columns 20..59 leave five columns to
// each edge of 15..64. Moving the box means moving the bar too.
constexpr int kBarRow = 13;
constexpr int kBarLeft = 20;
constexpr int kBarCells = 40;
constexpr int kBarAttr = 112;

// Negative selects the default step; 0 stays 0, which the callers take as no animation.
int EffectDelay(int delay) {
  return delay < 0 ? kEffectStepMs : delay;
}

}  // namespace

// Members are built in declaration order, so screen_ must stay declared before console_, which is
// given it. The back end is held by reference and must outlive the kit, whose destructor still
// presents through it.
Kit::Kit(display::Backend& backend, HelpDirs help_dirs)
    : backend_(backend), console_(screen_, backend), help_dirs_(std::move(help_dirs)) {}

Kit::~Kit() {
  // The last frame, when it can be shown: a destructor must not throw, and
  // the run has ended with whatever failed.
  try {
    FlushNow();
  } catch (...) {
  }
}

int Kit::ReadKey() {
  if (pending_key_) {
    const int key = *pending_key_;
    pending_key_.reset();
    return key;
  }
  FlushNow();
  // Waiting in short slices lets an interrupt end the wait within about 100 ms even if no key ever
  // comes.
  for (;;) {
    system::ThrowIfInterrupted();
    if (const auto key = backend_.PollKey(kKeySliceMs)) {
      return *key;
    }
  }
}

bool Kit::KeyWaiting() {
  system::ThrowIfInterrupted();
  // Polling again while a key is held would overwrite it and lose a keystroke; ReadKey empties
  // this slot before it asks the back end.
  if (pending_key_) {
    return true;
  }
  FlushNow();
  pending_key_ = backend_.PollKey(0);
  return pending_key_.has_value();
}

// A negative attr changes the glyph alone. Marking the screen dirty is left to the caller, once
// for a whole drawing.
void Kit::Put(int row, int col, std::uint8_t glyph, int attr) {
  if (display::CellScreen::OnScreen(row, col)) {
    display::Cell& cell = screen_.At(row, col);
    cell.glyph = glyph;
    if (attr >= 0) {
      cell.attr = static_cast<std::uint8_t>(attr);
    }
  }
}

void Kit::Blank(const Bounds& bounds, int attr) {
  for (int row = std::max(bounds.top, 1); row <= std::min(bounds.bottom, kRows); ++row) {
    for (int col = std::max(bounds.left, 1); col <= std::min(bounds.right, kCols); ++col) {
      screen_.At(row, col) = {' ', static_cast<std::uint8_t>(attr)};
    }
  }
  screen_.MarkDirty();
}

// Works on one index counted from 0, so wrapping needs no special case: with 80 columns, index 80
// gives row 80 / 80 + 1 = 2 and column 80 % 80 + 1 = 1.
void Kit::PrintAt(Place at, std::string_view text, int attr) {
  // The screen is one run of cells, row after row: a text runs on into the
  // next row and stops at the last cell.
  long index = (static_cast<long>(at.row) - 1) * kCols + (at.col - 1);
  for (const char byte : text) {
    if (index >= long{kRows} * kCols) {
      break;
    }
    // Bytes before the first cell are skipped but still counted: text at row 1, column -1 starts
    // at index -2, loses two bytes and shows the third in the corner.
    if (index >= 0) {
      Put(static_cast<int>(index / kCols) + 1, static_cast<int>(index % kCols) + 1,
          static_cast<std::uint8_t>(byte), attr < 0 ? -1 : (attr & 0xFF));
    }
    ++index;
  }
  screen_.MarkDirty();
}

void Kit::FillAttribute(const Area& area, int attr) {
  PointerHidden hidden(*this);
  // The end is worked out from the uncut top, so an area partly above the screen does not slide
  // down: top -1 with height 3 spans rows -1..1 and touches row 1 only.
  const int bottom = std::min(area.top + area.height - 1, kRows);
  const int right = std::min(area.left + area.width - 1, kCols);
  for (int row = std::max(area.top, 1); row <= bottom; ++row) {
    for (int col = std::max(area.left, 1); col <= right; ++col) {
      screen_.At(row, col).attr = static_cast<std::uint8_t>(attr);
    }
  }
  screen_.MarkDirty();
}

void Kit::ScrollArea(const Area& area, ScrollDirection direction, int lines, int attr) {
  PointerHidden hidden(*this);
  const int top = std::max(area.top, 1);
  const int left = std::max(area.left, 1);
  const int bottom = std::min(area.top + area.height - 1, kRows);
  const int right = std::min(area.left + area.width - 1, kCols);
  if (top > bottom || left > right) {
    return;
  }
  const int height = bottom - top + 1;
  // Compared with the height left after cutting, so an area of 30 rows from row 21 counts as 5 and
  // scrolling it by 5 blanks it.
  if (lines <= 0 || lines >= height) {
    Blank({top, left, bottom, right}, attr);
    return;
  }
  if (direction == ScrollDirection::kUp) {
    // Top to bottom, so each source row is read before it is overwritten. For rows 5..10 and 2
    // lines, rows 5..8 take 7..10, then 9..10 are blanked.
    for (int row = top; row <= bottom - lines; ++row) {
      for (int col = left; col <= right; ++col) {
        screen_.At(row, col) = screen_.At(row + lines, col);
      }
    }
    Blank({bottom - lines + 1, left, bottom, right}, attr);
  } else {
    // Bottom to top for the same reason: in that example rows 10..7 take 8..5, then 5..6 are
    // blanked.
    for (int row = bottom; row >= top + lines; --row) {
      for (int col = left; col <= right; ++col) {
        screen_.At(row, col) = screen_.At(row - lines, col);
      }
    }
    Blank({top, left, top + lines - 1, right}, attr);
  }
}

void Kit::DrawWindowFrame(const Bounds& bounds, const WindowStyle& style) {
  const auto [top, left, bottom, right] = bounds;
  // A single row or column has no room for separate corners, so such a window stays unframed.
  if (style.frame == Line::kNone || bottom <= top || right <= left) {
    return;
  }
  const FrameGlyphs glyphs = GlyphsOf(style.frame);
  const int attr = style.attr;
  Put(top, left, glyphs.top_left, attr);
  Put(top, right, glyphs.top_right, attr);
  Put(bottom, left, glyphs.bottom_left, attr);
  Put(bottom, right, glyphs.bottom_right, attr);
  for (int col = left + 1; col < right; ++col) {
    Put(top, col, glyphs.horizontal, attr);
    Put(bottom, col, glyphs.horizontal, attr);
  }
  for (int row = top + 1; row < bottom; ++row) {
    Put(row, left, glyphs.vertical, attr);
    Put(row, right, glyphs.vertical, attr);
  }
}

std::vector<Place> Kit::ShadowCells(const Bounds& bounds, Shadow shadow) {
  // Every shadow runs along the row below; its column is on the side named.
  std::vector<Place> cells;
  if (shadow == Shadow::kNone) {
    return cells;
  }
  const bool on_left = shadow == Shadow::kSolidLeft || shadow == Shadow::kSeeThroughLeft;
  const int side = on_left ? bounds.left - 1 : bounds.right + 1;
  // Starts a row below the window's top and includes the corner: a window on rows 3..21 gets side
  // cells on rows 4..22.
  for (int row = bounds.top + 1; row <= bounds.bottom + 1; ++row) {
    cells.push_back({row, side});
  }
  const int first = on_left ? bounds.left - 1 : bounds.left + 1;
  const int last = on_left ? bounds.right - 1 : bounds.right + 1;
  for (int col = first; col <= last; ++col) {
    // The side loop has already added the corner cell.
    if (col != side) {
      cells.push_back({bounds.bottom + 1, col});
    }
  }
  return cells;
}

Kit::SavedWindow Kit::SaveCells(const Bounds& bounds, const std::vector<Place>& shadow) const {
  // The rings count from the edge of the rectangle that holds the window
  // and its shadow, so that closing takes both down from the outside in.
  Bounds box = bounds;
  // The top needs no widening, since a shadow never rises above its window.
  for (const Place& place : shadow) {
    box.left = std::min(box.left, place.col);
    box.right = std::max(box.right, place.col);
    box.bottom = std::max(box.bottom, place.row);
  }
  SavedWindow saved;
  auto save = [&](int row, int col) {
    if (display::CellScreen::OnScreen(row, col)) {
      // The distance to the nearest edge of the box. In a box of rows 3..22 and columns 8..72, the
      // cell at row 5, column 10 is min(2, 17, 2, 62) = ring 2.
      const int ring = std::min({row - box.top, box.bottom - row, col - box.left, box.right - col});
      saved.cells.push_back({row, col, screen_.At(row, col), ring});
      saved.rings = std::max(saved.rings, ring + 1);
    }
  };
  for (int row = bounds.top; row <= bounds.bottom; ++row) {
    for (int col = bounds.left; col <= bounds.right; ++col) {
      save(row, col);
    }
  }
  for (const Place& place : shadow) {
    save(place.row, place.col);
  }
  // CloseWindow walks the cells once with a single index and relies on this ring order.
  std::stable_sort(saved.cells.begin(), saved.cells.end(),
                   [](const SavedCell& a, const SavedCell& b) { return a.ring < b.ring; });
  return saved;
}

void Kit::Grow(const Bounds& bounds, const WindowStyle& style) {
  const int step_ms = EffectDelay(style.grow_delay_ms);
  if (step_ms <= 0) {
    return;
  }
  const int height = bounds.bottom - bounds.top + 1;
  const int width = bounds.right - bounds.left + 1;
  const int mid_row = bounds.top + (height - 1) / 2;
  const int mid_col = bounds.left + (width - 1) / 2;
  // For a window of 19 rows from row 3, the middle is row 12; step 1 is 19 * 1 / 5 = 3 rows high
  // and covers rows 11..13. The steps stay inside the window, whose cells are already saved.
  for (int step = 1; step < kGrowSteps; ++step) {
    const int step_height = std::max(1, height * step / kGrowSteps);
    const int step_width = std::max(1, width * step / kGrowSteps);
    const int top = std::max(bounds.top, mid_row - (step_height - 1) / 2);
    const int left = std::max(bounds.left, mid_col - (step_width - 1) / 2);
    Blank({top, left, std::min(bounds.bottom, top + step_height - 1),
           std::min(bounds.right, left + step_width - 1)},
          style.attr);
    Pause(step_ms);
  }
}

bool Kit::OpenWindow(const Area& area, const WindowStyle& style) {
  // Moving column 1 to 2 leaves a column for a left shadow; the test below likewise keeps the last
  // row and column free for the shadow.
  const int left = area.left == 1 ? 2 : area.left;
  const Bounds bounds{area.top, left, area.top + area.height - 1, left + area.width - 1};
  if (area.top < 1 || left < 1 || area.height < 1 || area.width < 1 || bounds.bottom >= kRows ||
      bounds.right >= kCols) {
    return false;
  }
  WindowStyle drawn = style;
  // Without the mask, Put would read a negative attr as "keep the cell's attribute".
  drawn.attr &= 0xFF;
  const std::vector<Place> shadow = ShadowCells(bounds, style.shadow);
  // Must come before Grow and all other drawing, or closing would bring back the new window's own
  // cells.
  windows_.push_back(SaveCells(bounds, shadow));

  PointerHidden hidden(*this);
  Grow(bounds, drawn);
  Blank(bounds, drawn.attr);
  DrawWindowFrame(bounds, drawn);
  // A solid shadow replaces the glyphs with blanks; a see-through one changes only the attribute,
  // so the text beneath stays readable.
  const bool solid = style.shadow == Shadow::kSolidLeft || style.shadow == Shadow::kSolidRight;
  for (const auto [row, col] : shadow) {
    if (solid) {
      Put(row, col, ' ', 7);
    } else if (display::CellScreen::OnScreen(row, col)) {
      screen_.At(row, col).attr = 8;
    }
  }
  screen_.MarkDirty();
  return true;
}

void Kit::CloseWindow(int ring_delay_ms) {
  if (windows_.empty()) {
    return;
  }
  PointerHidden hidden(*this);
  const SavedWindow saved = std::move(windows_.back());
  windows_.pop_back();
  // The box may be closed by a plain CloseWindow: if it opened at depth 2, a stack of 1 means it
  // is gone, and later SetProgress calls must do nothing.
  if (progress_open_ && windows_.size() < progress_depth_) {
    progress_open_ = false;
  }
  const int ring_ms = EffectDelay(ring_delay_ms);
  std::size_t i = 0;
  for (int ring = 0; ring < saved.rings; ++ring) {
    if (ring > 0 && ring_ms > 0) {
      Pause(ring_ms);
    }
    // The index carries on from ring to ring, so each saved cell is put back once.
    for (; i < saved.cells.size() && saved.cells[i].ring == ring; ++i) {
      screen_.At(saved.cells[i].row, saved.cells[i].col) = saved.cells[i].cell;
    }
    screen_.MarkDirty();
  }
}

void Kit::OpenProgress(std::string_view text, int attr) {
  if (progress_open_) {
    return;
  }
  WindowStyle style = kProgressStyle;
  style.attr = attr;
  if (!OpenWindow(kProgressBox, style)) {
    return;
  }
  progress_open_ = true;
  // Taken after OpenWindow has pushed the box, so the count includes it.
  progress_depth_ = windows_.size();
  progress_attr_ = attr & 0xFF;
  // Outside 0..100, so even a first SetProgress(0) counts as a change and is shown at once.
  progress_shown_ = -1;
  const std::string_view shown = text.substr(0, kBarCells);
  const int col = kProgressBox.left + (kProgressBox.width - static_cast<int>(shown.size())) / 2;
  PrintAt({.row = kProgressBox.top + 1, .col = col}, shown, progress_attr_);
  // A day's scan mostly takes less than a frame: the box and each of its
  // steps would otherwise never reach the screen.
  FlushNow();
}

void Kit::SetProgress(int percent) {
  if (!progress_open_) {
    return;
  }
  const int shown = std::clamp(percent, 0, 100);
  {
    PointerHidden hidden(*this);
    // Rounds down: 50 fills 20 cells, 99 fills 198 / 5 = 39, and only 100 fills all 40.
    const int filled = shown * 2 / 5;
    for (int i = 0; i < kBarCells; ++i) {
      if (i < filled) {
        Put(kBarRow, kBarLeft + i, 0xB2, kBarAttr);  // ▓
      } else {
        Put(kBarRow, kBarLeft + i, ' ', progress_attr_);
      }
    }
    screen_.MarkDirty();
  }
  // Compares percentages, not filled cells: going from 50 to 51 presents the screen though both
  // fill 20.
  if (shown != progress_shown_) {
    progress_shown_ = shown;
    FlushNow();
  }
}

void Kit::CloseProgress() {
  // With another window on top, only the flag below is dropped; the box stays on the stack until
  // CloseWindow reaches it.
  if (progress_open_ && windows_.size() == progress_depth_) {
    CloseWindow(0);
  }
  progress_open_ = false;
}

bool Kit::MouseReset() {
  if (!backend_.MouseAvailable()) {
    return false;
  }
  mouse_reporting_ = true;
  backend_.SetMouseReporting(true);
  mouse_shown_ = false;
  return true;
}

// There is one saved state, not a stack: a second save replaces the first.
void Kit::MouseSaveState() {
  saved_mouse_reporting_ = mouse_reporting_;
  saved_mouse_shown_ = mouse_shown_;
}

void Kit::MouseRestoreState() {
  if (mouse_reporting_ != saved_mouse_reporting_) {
    mouse_reporting_ = saved_mouse_reporting_;
    backend_.SetMouseReporting(mouse_reporting_);
  }
  mouse_shown_ = saved_mouse_shown_;
}

// A flag, not a counter: one MouseShow undoes any number of MouseHide calls.
void Kit::MouseShow() {
  mouse_shown_ = true;
}

void Kit::MouseHide() {
  mouse_shown_ = false;
}

display::MouseState Kit::MouseStatus() {
  system::ThrowIfInterrupted();
  FlushNow();
  return backend_.Mouse();
}

// Zero or less neither presents nor sleeps, but still checks for an interrupt.
void Kit::Pause(int ms) {
  if (ms > 0) {
    FlushNow();
    backend_.Sleep(ms);
  }
  system::ThrowIfInterrupted();
}

void Kit::Flush() {
  if (screen_.dirty()) {
    backend_.Present(screen_);
  }
}

void Kit::FlushNow() {
  if (screen_.dirty()) {
    backend_.PresentNow(screen_);
  }
}

}  // namespace vh::kit
