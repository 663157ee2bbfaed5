#include "platform/kit/kit.h"

#include <algorithm>
#include <cstdlib>

#include "platform/dos/process.h"

namespace vh::kit {
namespace {

using display::kCols;
using display::kRows;

constexpr int kDefaultDelay = 20;
constexpr int kKeySliceMs = 100;  // how long a wait for a key goes without checking for signals
constexpr int kGrowSteps = 5;

// Frame glyphs: top left, horizontal, top right, vertical, bottom left, bottom right.
struct FrameGlyphs {
  std::uint8_t tl, h, tr, v, bl, br;
};
constexpr FrameGlyphs kFrames[] = {
    {' ', ' ', ' ', ' ', ' ', ' '},       {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},  // 1 single
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},                                        // 2 double
    {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},  // 3 double top and bottom, single sides
    {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD},  // 4 single top and bottom, double sides
};

int EffectDelay(int delay) {
  return delay < 0 ? kDefaultDelay : delay;
}

}  // namespace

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
  for (;;) {
    dos::ThrowIfInterrupted();
    if (const auto key = backend_.PollKey(kKeySliceMs)) {
      return *key;
    }
  }
}

bool Kit::KeyWaiting() {
  dos::ThrowIfInterrupted();
  if (pending_key_) {
    return true;
  }
  FlushNow();
  pending_key_ = backend_.PollKey(0);
  return pending_key_.has_value();
}

void Kit::Put(int row, int col, std::uint8_t glyph, int attr) {
  if (display::CellScreen::OnScreen(row, col)) {
    display::Cell& cell = screen_.At(row, col);
    cell.glyph = glyph;
    if (attr >= 0) {
      cell.attr = static_cast<std::uint8_t>(attr);
    }
  }
}

void Kit::Blank(int top, int left, int bottom, int right, int attr) {
  for (int row = std::max(top, 1); row <= std::min(bottom, kRows); ++row) {
    for (int col = std::max(left, 1); col <= std::min(right, kCols); ++col) {
      screen_.At(row, col) = {' ', static_cast<std::uint8_t>(attr)};
    }
  }
  screen_.MarkDirty();
}

void Kit::PrintAt(int row, int col, std::string_view text, int attr) {
  // The screen is one run of cells, as video memory was: a text runs on into
  // the next row and stops at the last cell.
  long index = (static_cast<long>(row) - 1) * kCols + (col - 1);
  for (const char byte : text) {
    if (index >= kRows * kCols) {
      break;
    }
    if (index >= 0) {
      Put(static_cast<int>(index / kCols) + 1, static_cast<int>(index % kCols) + 1,
          static_cast<std::uint8_t>(byte), attr < 0 ? -1 : (attr & 0xFF));
    }
    ++index;
  }
  screen_.MarkDirty();
}

void Kit::FillAttribute(int row, int col, int height, int width, int attr) {
  PointerHidden hidden(*this);
  const int bottom = std::min(row + height - 1, kRows);
  const int right = std::min(col + width - 1, kCols);
  for (int r = std::max(row, 1); r <= bottom; ++r) {
    for (int c = std::max(col, 1); c <= right; ++c) {
      screen_.At(r, c).attr = static_cast<std::uint8_t>(attr);
    }
  }
  screen_.MarkDirty();
}

void Kit::ScrollArea(int direction, int top, int left, int bottom, int right, int lines, int attr) {
  PointerHidden hidden(*this);
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, kRows);
  right = std::min(right, kCols);
  if (top > bottom || left > right || (direction != 0 && direction != 1)) {
    return;
  }
  const int height = bottom - top + 1;
  if (lines <= 0 || lines >= height) {
    Blank(top, left, bottom, right, attr);
    return;
  }
  if (direction == 0) {
    for (int row = top; row <= bottom - lines; ++row) {
      for (int col = left; col <= right; ++col) {
        screen_.At(row, col) = screen_.At(row + lines, col);
      }
    }
    Blank(bottom - lines + 1, left, bottom, right, attr);
  } else {
    for (int row = bottom; row >= top + lines; --row) {
      for (int col = left; col <= right; ++col) {
        screen_.At(row, col) = screen_.At(row - lines, col);
      }
    }
    Blank(top, left, top + lines - 1, right, attr);
  }
}

void Kit::DrawWindowFrame(int top, int left, int bottom, int right, int attr, int frame) {
  if (frame < 1 || frame > 4 || bottom <= top || right <= left) {
    return;
  }
  const FrameGlyphs& g = kFrames[frame];
  Put(top, left, g.tl, attr);
  Put(top, right, g.tr, attr);
  Put(bottom, left, g.bl, attr);
  Put(bottom, right, g.br, attr);
  for (int col = left + 1; col < right; ++col) {
    Put(top, col, g.h, attr);
    Put(bottom, col, g.h, attr);
  }
  for (int row = top + 1; row < bottom; ++row) {
    Put(row, left, g.v, attr);
    Put(row, right, g.v, attr);
  }
}

bool Kit::OpenWindow(int row,
                     int col,
                     int height,
                     int width,
                     int attr,
                     int frame,
                     int shadow,
                     int delay) {
  if (col == 1) {
    col = 2;
  }
  const int bottom = row + height - 1;
  const int right = col + width - 1;
  if (row < 1 || col < 1 || height < 1 || width < 1 || bottom >= kRows || right >= kCols) {
    return false;
  }
  attr &= 0xFF;

  // Shadow styles: 1 solid on the left, 2 solid on the right, 3 see-through
  // on the left, 4 see-through on the right; both run along the row below.
  std::vector<std::pair<int, int>> shadow_cells;
  if (shadow >= 1 && shadow <= 4) {
    const bool on_left = shadow == 1 || shadow == 3;
    const int side = on_left ? col - 1 : right + 1;
    for (int r = row + 1; r <= bottom + 1; ++r) {
      shadow_cells.emplace_back(r, side);
    }
    const int first = on_left ? col - 1 : col + 1;
    const int last = on_left ? right - 1 : right + 1;
    for (int c = first; c <= last; ++c) {
      if (c != side) {
        shadow_cells.emplace_back(bottom + 1, c);
      }
    }
  }
  const bool solid = shadow == 1 || shadow == 2;

  // Save every cell the window and its shadow will touch.
  int box_top = row, box_left = col, box_bottom = bottom, box_right = right;
  for (const auto& [r, c] : shadow_cells) {
    box_left = std::min(box_left, c);
    box_right = std::max(box_right, c);
    box_bottom = std::max(box_bottom, r);
  }
  SavedWindow saved;
  auto save = [&](int r, int c) {
    if (display::CellScreen::OnScreen(r, c)) {
      const int ring = std::min({r - box_top, box_bottom - r, c - box_left, box_right - c});
      saved.cells.push_back({r, c, screen_.At(r, c), ring});
      saved.rings = std::max(saved.rings, ring + 1);
    }
  };
  for (int r = row; r <= bottom; ++r) {
    for (int c = col; c <= right; ++c) {
      save(r, c);
    }
  }
  for (const auto& [r, c] : shadow_cells) {
    save(r, c);
  }
  std::stable_sort(saved.cells.begin(), saved.cells.end(),
                   [](const SavedCell& a, const SavedCell& b) { return a.ring < b.ring; });
  windows_.push_back(std::move(saved));

  PointerHidden hidden(*this);
  const int step_ms = EffectDelay(delay);
  if (step_ms > 0) {
    // The window grows from its centre in a few steps.
    const int mid_row = row + (height - 1) / 2;
    const int mid_col = col + (width - 1) / 2;
    for (int step = 1; step < kGrowSteps; ++step) {
      const int h = std::max(1, height * step / kGrowSteps);
      const int w = std::max(1, width * step / kGrowSteps);
      const int top = std::max(row, mid_row - (h - 1) / 2);
      const int left = std::max(col, mid_col - (w - 1) / 2);
      Blank(top, left, std::min(bottom, top + h - 1), std::min(right, left + w - 1), attr);
      Pause(step_ms);
    }
  }
  Blank(row, col, bottom, right, attr);
  DrawWindowFrame(row, col, bottom, right, attr, frame);
  for (const auto& [r, c] : shadow_cells) {
    if (solid) {
      Put(r, c, ' ', 7);
    } else if (display::CellScreen::OnScreen(r, c)) {
      screen_.At(r, c).attr = 8;
    }
  }
  screen_.MarkDirty();
  return true;
}

void Kit::CloseWindow(int delay) {
  if (windows_.empty()) {
    return;
  }
  PointerHidden hidden(*this);
  const SavedWindow saved = std::move(windows_.back());
  windows_.pop_back();
  if (progress_open_ && windows_.size() < progress_depth_) {
    progress_open_ = false;
  }
  const int ring_ms = EffectDelay(delay);
  std::size_t i = 0;
  for (int ring = 0; ring < saved.rings; ++ring) {
    if (ring > 0 && ring_ms > 0) {
      Pause(ring_ms);
    }
    for (; i < saved.cells.size() && saved.cells[i].ring == ring; ++i) {
      screen_.At(saved.cells[i].row, saved.cells[i].col) = saved.cells[i].cell;
    }
    screen_.MarkDirty();
  }
}

int Kit::OpenWindows() const {
  return static_cast<int>(windows_.size());
}

void Kit::ProgressBox(int mode, std::string_view text, int attr, int percent) {
  constexpr int kTop = 10, kLeft = 15, kHeight = 6, kWidth = 50;
  constexpr int kBarRow = 13, kBarLeft = 20, kBarCells = 40;
  switch (mode) {
    case 1: {
      if (progress_open_) {
        return;
      }
      if (!OpenWindow(kTop, kLeft, kHeight, kWidth, attr, 1, 0, 0)) {
        return;
      }
      progress_open_ = true;
      progress_depth_ = windows_.size();
      progress_attr_ = attr & 0xFF;
      const std::string_view shown = text.substr(0, kBarCells);
      const int col = kLeft + (kWidth - static_cast<int>(shown.size())) / 2;
      PrintAt(kTop + 1, col, shown, progress_attr_);
      return;
    }
    case 2: {
      if (!progress_open_) {
        return;
      }
      PointerHidden hidden(*this);
      const int filled = std::clamp(percent, 0, 100) * 2 / 5;
      for (int i = 0; i < kBarCells; ++i) {
        if (i < filled) {
          Put(kBarRow, kBarLeft + i, 0xB2, 112);
        } else {
          Put(kBarRow, kBarLeft + i, ' ', progress_attr_);
        }
      }
      screen_.MarkDirty();
      return;
    }
    case 3:
      if (progress_open_ && windows_.size() == progress_depth_) {
        CloseWindow(0);
      }
      progress_open_ = false;
      return;
    default:
      return;
  }
}

void Kit::WipeScreen(int delay, int attr) {
  constexpr int kPassOrder[] = {0, 7, 1, 6, 2, 5, 3, 4};
  for (const int start : kPassOrder) {
    Pause(delay);
    for (int index = start; index < kRows * kCols; index += 8) {
      screen_.At(index / kCols + 1, index % kCols + 1) = {' ', static_cast<std::uint8_t>(attr)};
    }
    screen_.MarkDirty();
  }
  Flush();
}

int Kit::MouseReset() {
  if (!backend_.MouseAvailable()) {
    return 0;
  }
  mouse_reporting_ = true;
  backend_.SetMouseReporting(true);
  mouse_shown_ = false;
  return -1;
}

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

void Kit::MouseShow() {
  mouse_shown_ = true;
}

void Kit::MouseHide() {
  mouse_shown_ = false;
}

void Kit::MouseStatus(int& left, int& right, int& x, int& y) {
  dos::ThrowIfInterrupted();
  FlushNow();
  const display::MouseState state = backend_.Mouse();
  left = state.left ? -1 : 0;
  right = state.right ? -1 : 0;
  x = state.x;
  y = state.y;
}

std::uint16_t Kit::DisplayType() {
  return backend_.DisplayCode();
}

void Kit::Pause(int ms) {
  if (ms > 0) {
    FlushNow();
    backend_.Sleep(ms);
  }
  dos::ThrowIfInterrupted();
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
