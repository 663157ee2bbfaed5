#pragma once

#include <string>

#include "support/temp_dir.h"

namespace vh::testing {

/// The bulletin the standard board holds before a run: the one of the last
/// day with calls.
inline const std::string kOldBulletin =
    "@NOPAUSE@@CLS@\r\nthe bulletin of the last day with calls\r\n";

/// What of the standard board to write.
struct StandardBoardParts {
  bool old_bulletin = true;  // HELLO1.BBS holding kOldBulletin
  bool log = true;           // ACTIVITY.001 with two calls of today and one of yesterday
};

/// Writes the board most end-to-end tests run on into `dir`: vespholo.cfg as
/// setup writes it (bulletin HELLO1.BBS, log ACTIVITY.001, BBS "Gullmere"), a
/// noshow.lst that hides nobody who called, and the parts asked for.
void WriteStandardBoard(const TempDir& dir, const StandardBoardParts& parts = {});

}  // namespace vh::testing
