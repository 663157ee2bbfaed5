/*
 * Draws the program's fixed windows through the kit, at literal screen positions and in one shared
 * window style. The title windows stay open behind whatever comes next, and the no-calls and error
 * screens add their own window and leave it open as well. The exit screen is therefore the one
 * that cleans up: it closes the windows, says goodbye and clears the display, so it has to come
 * last.
 */
#include "vespholo/screens.h"

#include <string>
#include <vector>

#include "platform/display/cp437.h"
#include "platform/kit/wipe.h"
#include "platform/text/word_wrap.h"

namespace vh::app {

namespace {
constexpr int kText = 3;        // cyan on black
constexpr int kCauseText = 14;  // yellow on black
// The error window's cause: from column 18 to 53, inside its border, on
// at most as many rows as leave the window clear of the screen's end.
constexpr std::size_t kCauseCols = 36;
// The cause starts on row 6, so 12 lines end on row 17 and the border falls on row 18, well inside
// a 25-row screen.
constexpr std::size_t kMaxCauseRows = 12;
}  // namespace

void ShowTitleWindows(kit::Kit& kit) {
  kit.OpenWindow({.top = 1, .left = 16, .height = 6, .width = 40}, kScreenWindow);
  kit.PrintAt({.row = 2, .col = 18}, "WILDCAT VESPERHOLLOW  VERSION 2.00", kText);
  kit.PrintAt({.row = 3, .col = 19}, "Today's last callers, made from", kText);
  kit.PrintAt({.row = 4, .col = 19}, "your BBS activity log.", kText);
  kit.PrintAt({.row = 5, .col = 19}, "Run \"vespholo setup\" to configure.", kText);
  // Left empty here; it covers rows 18 to 23, clear of the title window, which ends on row 6.
  kit.OpenWindow({.top = 18, .left = 1, .height = 6, .width = 30}, kScreenWindow);
}

void ShowExitScreen(kit::Kit& kit) {
  // Six rounds run however many windows are open, so a screen shown earlier need not close its
  // own.
  for (int i = 0; i < 6; ++i) {
    kit.CloseWindow(kit::kEffectStepMs);
  }
  kit.OpenWindow({.top = 9, .left = 9, .height = 8, .width = 55}, kScreenWindow);
  kit.PrintAt({.row = 11, .col = 12}, "Thank you for trying VESPHOLLER 2.00", kText);
  kit.PrintAt({.row = 12, .col = 12}, "A last-callers bulletin for your board, every day.", kText);
  kit.PrintAt({.row = 13, .col = 12}, "Questions and ideas are welcome from any sysop.", kText);
  kit.Pause(kShortPauseMs);
  kit.console().SetColours(4, 3);
  kit::WipeScreen(kit, 65, 0);
  kit.console().SetColours(1, 0);
  kit.console().ClearScreen();
  // Nothing is drawn after this, so the cleared screen has to be pushed out now.
  kit.Flush();
}

// Uses the same place and size as the exit screen's window, which replaces this one once it has
// been closed.
void ShowNoCallsScreen(kit::Kit& kit) {
  kit.OpenWindow({.top = 9, .left = 9, .height = 8, .width = 55}, kScreenWindow);
  kit.PrintAt({.row = 11, .col = 12}, "Well, it doesn't seem that anyone is", kText);
  kit.PrintAt({.row = 12, .col = 12}, "willing to call yet today so I  ", kText);
  kit.PrintAt({.row = 13, .col = 12}, "gotta exit back to DOS!", kText);
  kit.Pause(kLongPauseMs);
}

void ShowErrorScreen(kit::Kit& kit, std::string_view cause) {
  for (int i = 0; i < 3; ++i) {
    kit.console().Bell();
  }
  // The cause, in the window's width, under the screen's own words: they
  // name the most usual cause, this one the cause there was.
  std::vector<std::string> cause_lines = str::WrapAtBlanks(
      display::Utf8ToCp437(cause), {.width = kCauseCols, .utf8 = false, .keep_long_words = false});
  // Guarantees zero rows for an empty cause, whatever the wrapping returned, so the window keeps
  // its plain height of 6.
  if (cause.empty()) {
    cause_lines.clear();
  }
  // A cause wrapped to 15 lines keeps its first 12, and the last of these is cut to 33 characters
  // plus three dots, again 36 columns at most. Code page 437 has one byte per character, so
  // cutting by bytes cannot split one.
  if (cause_lines.size() > kMaxCauseRows) {
    cause_lines.resize(kMaxCauseRows);
    cause_lines.back() = cause_lines.back().substr(0, kCauseCols - 3) + "...";
  }
  const int rows = static_cast<int>(cause_lines.size());
  // Each cause line adds one row: with 2 lines the height is 8, the text fills rows 6 and 7, and
  // the bottom border moves to row 8.
  kit.OpenWindow({.top = 1, .left = 16, .height = 6 + rows, .width = 40}, kScreenWindow);
  kit.PrintAt({.row = 2, .col = 18}, "An Error Has Occured, it is most", kText);
  kit.PrintAt({.row = 3, .col = 19}, "likely that your activity log", kText);
  kit.PrintAt({.row = 4, .col = 19}, "has not been created yet!", kText);
  kit.PrintAt({.row = 5, .col = 19}, "RETURNING TO DOS!", kText);
  for (int i = 0; i < rows; ++i) {
    kit.PrintAt({.row = 6 + i, .col = 18}, cause_lines[static_cast<std::size_t>(i)], kCauseText);
  }
  kit.Pause(kShortPauseMs);
}

}  // namespace vh::app
