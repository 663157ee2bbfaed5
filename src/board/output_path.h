#pragma once

#include <string>
#include <vector>

#include "board/run_config.h"

namespace vh::board {

/// A file the board's programs write, and what it is called in messages
/// ("bulletin", "daily chart").
struct OutputFile {
  std::string path;
  std::string role;
};

/// Checks, before anything is written, that `output.path` may be replaced
/// by the output. It must hold no control byte (below 20h) and not look
/// like a DOS path (a drive letter and colon, a backslash: such a path
/// names no file the BBS shows); it must not name the activity log, any of
/// the node logs a pattern in the log path matched (node_logs) or a file
/// that pattern would match, the configuration file read from config_path,
/// the hide list that a run in working_dir reads, or any of `others` (any
/// of them would be replaced by the output, or read as a log), however the
/// two paths are spelled: one file by its identity, or two not there yet
/// by their places (the same directory, the same last name:
/// files::SamePlace); and where
/// it exists (after its links) it must be a regular file, reached by no
/// link that a shared directory's other users could have planted (see
/// files::LocateFile). A directory on the way that is missing or
/// cannot be searched is left for the writer to report.
/// Throws RunError(kCannotAccess) with a one-line cause that names the
/// path and what is wrong: `the <role> path "<path>" names the activity
/// log; give the <role> a file of its own`.
void CheckOutputPath(const OutputFile& output,
                     const RunConfig& config,
                     const std::string& config_path,
                     const std::string& working_dir = ".",
                     const std::vector<std::string>& node_logs = {},
                     const std::vector<OutputFile>& others = {});

/// CheckOutputPath for the configured bulletin path.
void CheckBulletinPath(const RunConfig& config,
                       const std::string& config_path,
                       const std::string& working_dir = ".",
                       const std::vector<std::string>& node_logs = {});

}  // namespace vh::board
