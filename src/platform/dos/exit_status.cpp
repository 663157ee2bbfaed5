/*
 * Turns the pending signal into an exit status and a message; signal 2 gives 130.
 */
#include "platform/dos/exit_status.h"

#include "platform/dos/process.h"

namespace vh::dos {

Interruption PendingInterruption() {
  const int signal = PendingSignal();
  return {.status = 128 + signal, .message = std::string("interrupted by ") + SignalName(signal)};
}

}  // namespace vh::dos
