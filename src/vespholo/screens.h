#pragma once

#include <string_view>

#include "platform/kit/kit.h"

namespace vh::app {

// The screens every run passes through, and their pauses: a short one
// after the exit and error screens, a longer one for the no-calls screen.
inline constexpr int kShortPauseMs = 1000;
inline constexpr int kLongPauseMs = 1300;

/// The program's own windows: light grey, framed ╒═╕ │ ╘═╛, a solid
/// shadow on the left and below, opened at once.
inline constexpr kit::WindowStyle kScreenWindow{.attr = 7,
                                                .frame = kit::Line::kDoubleTopAndBottom,
                                                .shadow = kit::Shadow::kSolidLeft,
                                                .grow_delay_ms = 0};

/// Opens the title window (program name and credits) and the caller window
/// in which the bulletin writer shows each caller's name.
void ShowTitleWindows(kit::Kit& kit);
/// Takes down up to six windows ring by ring, thanks the sysop, pauses, wipes
/// the screen in eight passes and clears it. The run ends after it.
void ShowExitScreen(kit::Kit& kit);
/// Says nobody has called today and pauses; the exit screen follows.
void ShowNoCallsScreen(kit::Kit& kit);
/// Rings the bell three times and shows the error window, with `cause`
/// (the line for stderr, UTF-8) under its words, broken at blanks to the
/// window's width; the exit screen follows.
void ShowErrorScreen(kit::Kit& kit, std::string_view cause);

}  // namespace vh::app
