#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"
#include "platform/display/backend.h"
#include "platform/display/cell_screen.h"
#include "platform/kit/area.h"
#include "platform/kit/help_dirs.h"
#include "platform/kit/help_options.h"
#include "platform/kit/window_style.h"

namespace vh::kit {

/// The text-window kit: framed pop-up windows on a stack, a progress box,
/// help windows, keys and mouse, over an 80 x 25 cell screen (the wipe and
/// the display type are free functions over it: wipe.h, display_type.h).
/// Every drawing operation is cut at row 25 and column 80: nothing is ever
/// written outside the screen. The kit interprets no control characters:
/// every byte is drawn as its glyph.
class Kit {
 public:
  Kit(display::Backend& backend, HelpDirs help_dirs = {});
  /// Shows the last screen, so a run ends on what it last drew.
  ~Kit();
  Kit(const Kit&) = delete;
  Kit& operator=(const Kit&) = delete;

  display::CellScreen& screen() { return screen_; }
  const display::CellScreen& screen() const { return screen_; }
  display::Backend& backend() { return backend_; }
  console::Console& console() { return console_; }

  /// Waits for a key and returns its code (shows the screen first).
  int ReadKey();
  /// True when a key is waiting; never waits, never removes it (shows the
  /// screen first).
  bool KeyWaiting();

  /// Writes text from the cell `at` on, one cell a byte, running on into
  /// the next row, stopping at row 25 column 80. attr < 0 keeps each cell's
  /// attribute. The cursor does not move.
  void PrintAt(Place at, std::string_view text, int attr);
  /// Sets the attribute of every cell of the area (cut at the edges).
  void FillAttribute(const Area& area, int attr);
  /// Moves the area's contents by `lines` rows up or down (cut at the
  /// edges), blanking vacated rows in attr; 0 lines, or as many as the area
  /// has, blanks the whole area.
  void ScrollArea(const Area& area, ScrollDirection direction, int lines, int attr);
  /// Opens a framed window over the area, saving what it and its shadow
  /// cover (see WindowStyle). Column 1 is taken as column 2. A window that
  /// would reach the last row or last column is not opened: returns false.
  bool OpenWindow(const Area& area, const WindowStyle& style);
  /// Restores the screen under the most recent open window, ring by ring
  /// from the outside in (ring_delay_ms between rings; negative for
  /// kEffectStepMs). No window open: nothing.
  void CloseWindow(int ring_delay_ms);

  /// Opens the 50 x 6 progress box (rows 10..15, columns 15..64) in attr,
  /// with the text (up to 40 bytes) centred on its second row, and shows
  /// the screen at once (however soon after the last frame), so the box
  /// is seen even when all its work fits in one frame. Nothing while one
  /// is open.
  void OpenProgress(std::string_view text, int attr);
  /// Shows percent (cut to 0..100) as 40 cells on row 13, columns 20..59,
  /// percent * 2 / 5 of them "▓" in attribute 112. Each new percentage is
  /// shown at once, with the rest of the screen; the same one again waits
  /// for the next frame like any change. Nothing without a box.
  void SetProgress(int percent);
  /// Closes the progress box and restores the screen under it, when it is
  /// the window on top.
  void CloseProgress();
  /// A modal help window (rows 3..21, columns 8..71, on the window stack).
  /// With options.direct and a topic of 1 to 8 characters it shows that
  /// topic's file; otherwise a list of the topics found (Up, Down, Enter to
  /// show one, Escape from a topic back to the list). A missing topic shows a
  /// short message; it never fails. Escape closes it; the text scrolls with
  /// the arrows, PgUp, PgDn, Home and End when it is longer than the window.
  /// A help file is CP437 text with CR LF or LF lines, read up to a Ctrl-Z;
  /// long lines are broken at a blank. attr 0 (bright white on blue) and an
  /// empty title ("Help") select the defaults. The cursor is hidden while
  /// it is up and restored afterwards.
  void ShowHelp(const HelpOptions& options);

  /// Switches mouse reporting on, the pointer hidden; true when a mouse can
  /// be had (false leaves reporting as it was).
  bool MouseReset();
  void MouseSaveState();
  void MouseRestoreState();
  void MouseShow();
  void MouseHide();
  bool MouseShown() const { return mouse_shown_; }
  /// The buttons and the pointer's position (8 units a cell, from 0); shows
  /// the screen first.
  display::MouseState MouseStatus();

  /// A timed pause of about ms milliseconds (none without a terminal),
  /// with the screen shown first.
  void Pause(int ms);
  /// Hands the screen to the back end to show. A terminal draws at most so
  /// many frames a second: a change right after a frame is shown by a later
  /// Flush, or at the latest by the next pause or wait for a key or the
  /// mouse, which always show the screen as it stands.
  void Flush();

 private:
  // The rows and columns a rectangle spans, its edges included.
  struct Bounds {
    int top;
    int left;
    int bottom;
    int right;
  };
  struct SavedCell {
    int row;
    int col;
    display::Cell cell;
    int ring;  // distance from the edge of the saved rectangle
  };
  // What a window covers, outermost ring first.
  struct SavedWindow {
    std::vector<SavedCell> cells;
    int rings = 0;
  };
  // Hides the mouse pointer for the life of a drawing operation.
  class PointerHidden {
   public:
    explicit PointerHidden(Kit& kit) : kit_(kit), was_shown_(kit.mouse_shown_) { kit_.MouseHide(); }
    ~PointerHidden() {
      if (was_shown_) {
        kit_.MouseShow();
      }
    }
    PointerHidden(const PointerHidden&) = delete;
    PointerHidden& operator=(const PointerHidden&) = delete;

   private:
    Kit& kit_;
    bool was_shown_;
  };

  void FlushNow();  // shows the screen whatever the time since the last frame
  void Put(int row, int col, std::uint8_t glyph, int attr);  // ignores cells off the screen
  void Blank(const Bounds& bounds, int attr);
  void DrawWindowFrame(const Bounds& bounds, const WindowStyle& style);
  // The cells the shadow of a window over `bounds` covers, on the screen or not.
  static std::vector<Place> ShadowCells(const Bounds& bounds, Shadow shadow);
  // Saves every cell of the window and its shadow, each with its ring.
  SavedWindow SaveCells(const Bounds& bounds, const std::vector<Place>& shadow) const;
  // The window growing from its centre in a few steps (none with a grow
  // delay of 0).
  void Grow(const Bounds& bounds, const WindowStyle& style);

  display::Backend& backend_;
  display::CellScreen screen_;
  console::Console console_;
  HelpDirs help_dirs_;
  std::vector<SavedWindow> windows_;
  std::optional<int> pending_key_;  // seen by KeyWaiting, not yet read
  bool mouse_shown_ = false;
  bool mouse_reporting_ = false;
  bool saved_mouse_reporting_ = false;
  bool saved_mouse_shown_ = false;
  bool progress_open_ = false;
  std::size_t progress_depth_ = 0;  // windows open with the progress box on top
  int progress_attr_ = 7;
  int progress_shown_ = -1;  // the percentage the box shows, -1 for none yet
};

}  // namespace vh::kit
