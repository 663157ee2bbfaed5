#pragma once

#include <string>
#include <string_view>

#include "platform/text/printable_text.h"
#include "stats/call_tally.h"
#include "stats/stats_window.h"

namespace vh::stats {

/// The plain-text summary for the sysop at a terminal, lines ended by LF:
/// the calls and minutes of each row of the daily chart (DailyRows), the
/// busiest hour and the top five callers. Callers' names are shown in
/// code page 437's glyphs where the terminal speaks UTF-8 (else "?" for
/// each byte from 80h on), and no byte of them acts on the terminal
/// (PrintableCause).
std::string SummaryText(std::string_view bbs_name,
                        const StatsWindow& window,
                        const CallTally& tally,
                        TerminalCharset charset);

}  // namespace vh::stats
