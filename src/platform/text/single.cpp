/*
 * Adds two single-precision values and throws a RunError when the result is infinite or NaN, so
 * callers receive finite sums.
 */
#include "platform/text/single.h"

#include <cmath>

#include "platform/text/number_text.h"
#include "platform/text/run_error.h"

namespace vh::str {

Single CheckedAdd(Single a, Single b) {
  const Single sum = a + b;
  if (!std::isfinite(sum)) {
    throw RunError(ErrorKind::kOverflow,
                   "sum too large: " + FormatNumber(a) + " +" + FormatNumber(b));
  }
  return sum;
}

}  // namespace vh::str
