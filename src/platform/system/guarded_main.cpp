/*
 * Runs a program's main part behind a last catch, so that an exception becomes a printed cause and
 * an exit status.
 */
#include "platform/system/guarded_main.h"

#include <cstdio>

#include "platform/failure/caught_failure.h"
#include "platform/system/exit_status.h"
#include "platform/system/run_outcome.h"
#include "platform/text/printable_text.h"

namespace vh::system {

int GuardedMain(const char* program, const std::function<int()>& main_part) {
  try {
    return main_part();
  } catch (...) {
    // Describing or printing the failure can throw as well; then a fixed line is printed and
    // kExitError returned.
    try {
      const RunOutcome outcome = FailedOutcome(CaughtFailure(), LocaleCharset());
      PrintOutcome(program, outcome);
      return outcome.status;
    } catch (...) {
      std::fprintf(stderr, "%s: stopped by an unknown failure\n", program);
    }
  }
  return kExitError;
}

}  // namespace vh::system
