// A small program for the terminal tests: it opens the terminal back end,
// draws a window with frame glyphs, a few CP437 glyphs and colours, and shows
// the code of every key typed until Escape; Ctrl-B gives the cursor its
// normal shape, Ctrl-E hides it, Ctrl-O starts a shell. With the
// argument "mouse" it also shows the mouse states it is given.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/display/keys.h"
#include "platform/failure/run_error.h"
#include "platform/kit/display_type.h"
#include "platform/kit/kit.h"
#include "platform/system/process.h"
#include "platform/terminal/ncursesw/terminal_backend.h"

namespace {

// The screen the test reads back: a window, glyphs and colours, the display
// type and the cursor.
void DrawProbeScreen(vh::kit::Kit& kit) {
  kit.console().SetColours(7, 1);
  kit.console().ClearScreen();
  kit.OpenWindow({.top = 2, .left = 5, .height = 8, .width = 40},
                 {.attr = 0x1F,
                  .frame = vh::kit::Line::kDoubleTopAndBottom,
                  .shadow = vh::kit::Shadow::kSolidLeft,
                  .grow_delay_ms = 0});
  kit.PrintAt({.row = 3, .col = 7}, "\x01\x03\xB2\xDB\xB0 glyphs", 0x1E);
  kit.PrintAt({.row = 4, .col = 7}, "BRIGHT", 0x4F);
  kit.PrintAt({.row = 5, .col = 7}, "BLINK", 0x8E);
  kit.PrintAt({.row = 6, .col = 7}, "GREY ON CYAN", 0x37);
  kit.PrintAt({.row = 7, .col = 7}, "pgid " + std::to_string(::getpgrp()), 0x1F);
  char display[16];
  std::snprintf(display, sizeof display, "DISPLAY %04X", vh::kit::DisplayType(kit));
  kit.PrintAt({.row = 20, .col = 1}, display, 7);
  kit.PrintAt({.row = 21, .col = 1}, "DARK GREY", 0x08);
  kit.PrintAt({.row = 21, .col = 11}, "ON GREY", 0x78);
  kit.PrintAt({.row = 25, .col = 1}, "READY", 0x70);
  kit.console().MoveCursor(8, 10);
  kit.console().CursorShape(1, 12);
}

// Shows each key read (and the mouse) until Escape; some keys act on the
// cursor or start a shell.
void ShowKeys(vh::kit::Kit& kit, bool with_mouse, std::string& keys_seen) {
  if (with_mouse) {
    kit.MouseSaveState();
    kit.PrintAt({.row = 24, .col = 1}, kit.MouseReset() ? "MOUSE ON" : "NO MOUSE", 7);
    kit.MouseShow();
  }
  vh::display::MouseState last{false, false, -1, -1};
  for (;;) {
    if (with_mouse && !kit.KeyWaiting()) {
      const vh::display::MouseState mouse = kit.MouseStatus();
      if (mouse.left != last.left || mouse.x != last.x || mouse.y != last.y) {
        last = mouse;
        kit.PrintAt({.row = 23, .col = 1},
                    "MOUSE " + std::string(mouse.left ? "DOWN" : "UP") + " " +
                        std::to_string(mouse.x) + "," + std::to_string(mouse.y) + "     ",
                    7);
      }
      continue;
    }
    const int key = kit.ReadKey();
    if (key == vh::keys::kEscape) {
      break;
    }
    if (key == 0x02) {  // Ctrl-B: the normal cursor, hidden with Ctrl-E
      kit.console().CursorShape(11, 12);
    }
    if (key == 0x05) {
      kit.console().ShowCursor(false);
    }
    if (key == 0x0F) {  // Ctrl-O: a shell, as the setup menu starts one
      kit.backend().Suspend();
      vh::system::RunShell();
      kit.backend().Resume(kit.screen());
    }
    keys_seen += (keys_seen.empty() ? "" : " ") + std::to_string(key);
    kit.PrintAt({.row = 12, .col = 1}, "KEYS " + keys_seen + " END", 7);
  }
  if (with_mouse) {
    kit.MouseRestoreState();
  }
}

int Run(bool with_mouse, std::string& keys_seen) {
  using vh::terminal::TerminalProbe;
  const TerminalProbe probe = vh::terminal::ProbeTerminal();
  if (probe == TerminalProbe::kNotATerminal || probe == TerminalProbe::kUnknownTerminal) {
    std::fprintf(stderr, "terminal_probe: no terminal to draw on\n");
    return 2;
  }
  auto backend = vh::terminal::OpenTerminal();
  if (probe == TerminalProbe::kTooSmall && !backend->WaitForSize()) {
    return 3;
  }
  vh::kit::Kit kit(*backend);
  DrawProbeScreen(kit);
  ShowKeys(kit, with_mouse, keys_seen);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  vh::system::InstallSignalHandlers();
  const bool with_mouse = argc > 1 && std::string_view(argv[1]) == "mouse";
  std::string keys_seen;
  try {
    const int status = Run(with_mouse, keys_seen);
    std::printf("probe ended, keys: %s\n", keys_seen.c_str());
    return status;
  } catch (const vh::RunError& error) {
    if (error.kind() == vh::ErrorKind::kInterrupted) {
      std::printf("probe interrupted\n");
      return 128 + vh::system::PendingSignal();
    }
    std::fprintf(stderr, "terminal_probe: %s\n", error.what());
    return 1;
  }
}
