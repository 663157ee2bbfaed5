#include "vespholo/bulletin_path.h"

#include "platform/dos/files.h"
#include "platform/text/run_error.h"

namespace vh::app {

void CheckBulletinPath(const RunConfig& config, const std::string& config_path) {
  // A bulletin path that names the activity log or the configuration file
  // would replace the BBS's log, or our own configuration, with the bulletin.
  const struct {
    const std::string& path;
    const char* role;
  } others[] = {{config.log_path, "activity log"}, {config_path, "configuration file"}};
  const dos::FileId bulletin = dos::IdentifyFile(config.bulletin_path);
  for (const auto& other : others) {
    const dos::FileId id = dos::IdentifyFile(other.path);
    const bool same = config.bulletin_path == other.path ||
                      (bulletin.exists && id.exists && bulletin.device == id.device &&
                       bulletin.inode == id.inode);
    if (same) {
      throw RunError(ErrorKind::kPathFileAccess,
                     "the bulletin path \"" + config.bulletin_path + "\" names the " +
                         other.role + "; give the bulletin a file of its own");
    }
  }
}

}  // namespace vh::app
