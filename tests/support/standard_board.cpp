/*
 * Writes the config and the no-show list on each call, the bulletin and log only when asked; a
 * part left out is not removed if already there.
 */
#include "support/standard_board.h"

#include "support/sample_log.h"

namespace vh::testing {

void WriteStandardBoard(const TempDir& dir, const StandardBoardParts& parts) {
  dir.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
  dir.Write("noshow.lst", "NOBODY AT ALL\r\n");
  if (parts.old_bulletin) {
    dir.Write("HELLO1.BBS", kOldBulletin);
  }
  if (parts.log) {
    dir.Write("ACTIVITY.001", TwoCallLog(TodayText(), DaysAgoText(1)));
  }
}

}  // namespace vh::testing
