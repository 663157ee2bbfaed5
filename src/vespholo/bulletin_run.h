#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "board/board_road.h"
#include "board/hide_list.h"
#include "platform/files/writing/byte_sink.h"
#include "vespholo/program_state.h"

namespace vh::app {

/// Opens the bulletin at the path from the configuration; called at the
/// first row. A run replaces the file; a check only looks.
using BulletinOpener = std::function<std::unique_ptr<files::ByteSink>(const std::string& path)>;

/// What a bulletin run does with a single log that is no regular file.
using StreamLogs = board::StreamLogs;

/// How the steps meet the board's files. A run replaces the bulletin, reads
/// a stream log as it comes and ends at a hide list it cannot read; a check
/// writes nothing, leaves a stream log unread, and reads on past such a
/// hide list as if it hid nobody, to count every call of today.
struct BulletinRunWay {
  BulletinOpener open_bulletin;
  StreamLogs streams = StreamLogs::kRead;
  board::UnreadableHideList unreadable_hide_list = board::UnreadableHideList::kEndsTheRun;
  /// Where the run remembers where today began in each log (none: it
  /// reads each log whole and remembers nothing, as a check does).
  std::optional<board::StateHome> state_home = std::nullopt;
};

/// What a bulletin run has learned, as far as it got: what the road
/// through the board found, and the rows written.
struct BulletinRunFindings : board::BoardRoadFindings {
  long calls = 0;  // calls written to the bulletin
};

/// A bulletin run after its title windows, on the road through the board
/// (board::TakeBoardRoad): reads the configuration at
/// config_path into facts.config, checks the bulletin path, opens the
/// activity log and scans it, writing each call of today that is not
/// hidden to the bulletin (opened at the first row), then writes the
/// footer, or shows the no-calls screen when no row was written. A log
/// path that is a pattern (board::FindActivityLogs) names the logs of a
/// multi-node board: they are scanned at once (board::ScanNodeLogs) and, when all
/// have ended without error, their calls are written merged by log-on time
/// (board::CallOrder::kByLogOnTime), having waited in a files::Spool (in a
/// temporary file once they outgrow its memory). Failures are RunErrors, with `facts` holding what
/// was learned before them; an error in any node log writes nothing. With StreamLogs::kLeave a
/// single log that is no regular file ends the steps before it is opened, `log_stream` saying what
/// it is. Once the bulletin is in place, state.bulletin_written says so, also when what comes after
/// it fails.
void RunBulletinSteps(ProgramState& state,
                      const std::string& config_path,
                      const BulletinRunWay& way,
                      BulletinRunFindings& facts);

}  // namespace vh::app
