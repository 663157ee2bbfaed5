#pragma once

#include <string>

#include "vespholo/run_config.h"

namespace vh::app {

/// Checks, before anything is written, that the configured bulletin path
/// may be replaced by a bulletin: it must not name the activity log or the
/// configuration file read from config_path (either would be replaced by
/// the bulletin). Throws RunError(kPathFileAccess) with a cause that names
/// the path and what is wrong.
void CheckBulletinPath(const RunConfig& config, const std::string& config_path);

}  // namespace vh::app
