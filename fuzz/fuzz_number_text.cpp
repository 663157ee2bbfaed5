// Text to number on arbitrary bytes: it never crashes, and either gives a
// finite single-precision value or throws Overflow. The value's text reads
// back to (nearly) the same value, and that text is stable when printed
// again.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "platform/failure/run_error.h"
#include "platform/text/number_text.h"

namespace {

using vh::ErrorKind;
using vh::RunError;
using vh::fuzz::Fail;
using vh::str::Single;

void CheckNumberText(Single value) {
  const std::string text = vh::str::FormatNumber(value);
  if (text.empty() || (value >= 0 ? text[0] != ' ' : text[0] != '-')) {
    Fail("a number's text does not start with its sign place");
  }
  Single back = 0;
  try {
    back = vh::str::ParseLeadingNumber(text);
  } catch (const RunError&) {
    Fail("a number's own text does not read back");
  }
  // Seven significant digits; the tiniest values have fewer bits than that.
  const double error = std::fabs(static_cast<double>(back) - value);
  if (error > 1e-6 * std::fabs(static_cast<double>(value)) + 1e-44) {
    Fail("a number's text reads back to another value");
  }
  if (vh::str::FormatNumber(back) != text) {
    Fail("a number's text changes when read back and printed again");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  Single value = 0;
  try {
    value = vh::str::ParseLeadingNumber(text);
  } catch (const RunError& error) {
    if (error.kind() != ErrorKind::kOverflow) {
      Fail("text to number failed with something other than overflow");
    }
    return 0;
  }
  if (!std::isfinite(value)) {
    Fail("text to number gave a value that is not finite");
  }
  CheckNumberText(value);
  // The bulletin adds minutes up: a sum fails only by overflow.
  try {
    (void)vh::str::CheckedAdd(value, value);
  } catch (const RunError& error) {
    if (error.kind() != ErrorKind::kOverflow) {
      Fail("a sum failed with something other than overflow");
    }
  }
  return 0;
}
