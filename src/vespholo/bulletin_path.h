#pragma once

#include <string>
#include <vector>

#include "vespholo/run_config.h"

namespace vh::app {

/// Checks, before anything is written, that the configured bulletin path
/// may be replaced by a bulletin. It must hold no control byte (below 20h)
/// and not look like a DOS path (a drive letter and colon, a backslash:
/// such a path names no file the BBS shows); it must not name the activity
/// log, any of the node logs a pattern in the log path matched (node_logs)
/// or a file that pattern would match, the configuration file read from
/// config_path or the hide list that a run in working_dir reads (any of
/// them would be replaced by the bulletin, or read as a log); and where
/// it exists (after its links) it must be a regular file, reached by no
/// link that a shared directory's other users could have planted (see
/// files::LocateFile). A directory on the way that is missing or
/// cannot be searched is left for the writer to report.
/// Throws RunError(kCannotAccess) with a one-line cause that names the
/// path and what is wrong.
void CheckBulletinPath(const RunConfig& config,
                       const std::string& config_path,
                       const std::string& working_dir = ".",
                       const std::vector<std::string>& node_logs = {});

}  // namespace vh::app
