/*
 * Runs a callable and turns whatever it throws into one stderr line and kExitError.
 */
#include "platform/system/guarded_main.h"

#include <cstdio>
#include <exception>
#include <new>

#include "platform/system/exit_status.h"
#include "platform/text/printable_text.h"

namespace vh::system {

int GuardedMain(const char* program, const std::function<int()>& main_part) {
  try {
    return main_part();
  } catch (const std::bad_alloc&) {
    // This handler must stay ahead of the one for std::exception, a base of bad_alloc; its fixed
    // text builds no string while memory is short.
    std::fprintf(stderr, "%s: out of memory\n", program);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", program,
                 PrintableCause(error.what(), LocaleCharset()).c_str());
  } catch (...) {
    std::fprintf(stderr, "%s: stopped by an unknown failure\n", program);
  }
  return kExitError;
}

}  // namespace vh::system
