#pragma once

#include <string>

#include "vespholo/startup.h"

namespace vh::app {

/// `vespholo --check CONFIG-FILE`: tells the sysop, one line each in
/// outcome.report, what a bulletin run with this configuration would meet:
/// the three values and whether each path looks like a DOS path; the
/// activity log (size, line ends, the date of its last record); today's
/// date by the clock and time zone; the calls of today in the log and how
/// many of them the hide list hides; the hide list (the file found and its
/// entry); the bulletin's directory and whether the bulletin is a link.
/// The last line is the verdict, from the run's own steps on the same
/// files and clock: status 0 when a run would write the bulletin or find no
/// calls, 1 when it would fail, with the cause the run would print. Writes
/// no file and draws nothing. An interruption is status 128 + signal.
RunOutcome CheckConfiguration(const std::string& config_path, const Environment& env);

}  // namespace vh::app
