#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace vh::testing {

/// While it lives, no file this process writes may grow past `bytes`
/// (RLIMIT_FSIZE), as a full disk would stop it: a write past it fails
/// with EFBIG, SIGXFSZ ignored. The limit and the signal's action are put
/// back at destruction.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old_action_);
    getrlimit(RLIMIT_FSIZE, &old_limit_);
    rlimit small = old_limit_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_limit_);
    sigaction(SIGXFSZ, &old_action_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct sigaction old_action_ {};
  rlimit old_limit_{};
};

}  // namespace vh::testing
