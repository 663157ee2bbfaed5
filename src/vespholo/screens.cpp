/*
 * Draws the program's fixed screens directly on the kit, each from hard-coded positions and texts.
 * No function closes the windows it opens, so they pile up until ShowExitScreen, which comes last,
 * takes them down. An error or no-calls window may therefore lie over the title windows when the
 * exit begins.
 */
#include "vespholo/screens.h"

#include "platform/kit/wipe.h"

namespace vh::app {

namespace {
constexpr int kText = 3;  // cyan on black
}

void ShowTitleWindows(kit::Kit& kit) {
  kit.OpenWindow({.top = 1, .left = 16, .height = 6, .width = 40}, kScreenWindow);
  // Positions count from the screen's corner, not the window's, so moving a window means moving
  // its lines too.
  kit.PrintAt({.row = 2, .col = 18}, "WILDCAT VESPERHOLLOW  VERSION 2.00", kText);
  kit.PrintAt({.row = 3, .col = 19}, "Today's last callers, made from", kText);
  kit.PrintAt({.row = 4, .col = 19}, "your BBS activity log.", kText);
  kit.PrintAt({.row = 5, .col = 19}, "Run \"vespholo setup\" to configure.", kText);
  kit.OpenWindow({.top = 18, .left = 1, .height = 6, .width = 30}, kScreenWindow);
}

void ShowExitScreen(kit::Kit& kit) {
  // The count is fixed, whatever is open: title, caller and error windows alone make three.
  for (int i = 0; i < 6; ++i) {
    kit.CloseWindow(kit::kEffectStepMs);
  }
  kit.OpenWindow({.top = 9, .left = 9, .height = 8, .width = 55}, kScreenWindow);
  kit.PrintAt({.row = 11, .col = 12}, "Thank you for trying VESPHOLLER 2.00", kText);
  kit.PrintAt({.row = 12, .col = 12}, "A last-callers bulletin for your board, every day.", kText);
  kit.PrintAt({.row = 13, .col = 12}, "Questions and ideas are welcome from any sysop.", kText);
  // Without this pause the wipe would remove the thanks at once.
  kit.Pause(kShortPauseMs);
  kit.console().SetColours(4, 3);
  kit::WipeScreen(kit, 65, 0);
  kit.console().SetColours(1, 0);
  kit.console().ClearScreen();
  kit.Flush();
}

void ShowNoCallsScreen(kit::Kit& kit) {
  kit.OpenWindow({.top = 9, .left = 9, .height = 8, .width = 55}, kScreenWindow);
  kit.PrintAt({.row = 11, .col = 12}, "Well, it doesn't seem that anyone is", kText);
  kit.PrintAt({.row = 12, .col = 12}, "willing to call yet today so I  ", kText);
  kit.PrintAt({.row = 13, .col = 12}, "gotta exit back to DOS!", kText);
  kit.Pause(kLongPauseMs);
}

void ShowErrorScreen(kit::Kit& kit) {
  for (int i = 0; i < 3; ++i) {
    kit.console().Bell();
  }
  // Same place and size as the title window, which it covers when that is open.
  kit.OpenWindow({.top = 1, .left = 16, .height = 6, .width = 40}, kScreenWindow);
  kit.PrintAt({.row = 2, .col = 18}, "An Error Has Occured, it is most", kText);
  kit.PrintAt({.row = 3, .col = 19}, "likely that your activity log", kText);
  kit.PrintAt({.row = 4, .col = 19}, "has not been created yet!", kText);
  kit.PrintAt({.row = 5, .col = 19}, "RETURNING TO DOS!", kText);
  kit.Pause(kShortPauseMs);
}

}  // namespace vh::app
