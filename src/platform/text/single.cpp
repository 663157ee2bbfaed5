/*
 * Adds two single-precision values and turns a sum that is not finite into a RunError naming both
 * operands.
 */
#include "platform/text/single.h"

#include <cmath>

#include "platform/failure/run_error.h"
#include "platform/text/number_text.h"

namespace vh::str {

Single CheckedAdd(Single a, Single b) {
  const Single sum = a + b;
  // An infinite or NaN operand throws here too.
  if (!std::isfinite(sum)) {
    throw RunError(ErrorKind::kOverflow,
                   "sum too large: " + FormatNumber(a) + " +" + FormatNumber(b));
  }
  return sum;
}

}  // namespace vh::str
