/*
 * Builds a stopped run's status and message from the recorded signal; with none recorded, the
 * status is 128.
 */
#include "platform/system/exit_status.h"

#include "platform/system/process.h"

namespace vh::system {

Interruption PendingInterruption() {
  const int signal = PendingSignal();
  return {.status = 128 + signal, .message = std::string("interrupted by ") + SignalName(signal)};
}

}  // namespace vh::system
