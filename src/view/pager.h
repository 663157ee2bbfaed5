#pragma once

#include <string_view>

#include "platform/files/reading/text_reader.h"
#include "platform/kit/kit.h"

namespace vh::view {

/// Rows kept for looking back: older ones are let go.
inline constexpr std::size_t kHistoryRows = 10000;
/// The fewest rows of a terminal the view is shown in: on 24, the caller's
/// 25 rows are scrolled.
inline constexpr int kMinViewRows = 24;

/// Shows a display file on the kit's screen as the BBS shows it to a caller:
/// drawn as it is read, "@PAUSE@" and every screenful (until "@NOPAUSE@")
/// waiting for a key with a prompt. At a prompt q or Escape leaves, Up,
/// PgUp or Home look back over what has gone by (any other key goes on);
/// at the end of the file the whole of it can be scrolled until q or
/// Escape. `name` (UTF-8) is shown in the status line. On a back end that
/// shows fewer rows (Backend::ShownRows), the page and the status line move
/// up, and keys::kResize lays the view out again.
void ViewOnScreen(kit::Kit& kit, files::TextReader& reader, std::string_view name);

}  // namespace vh::view
