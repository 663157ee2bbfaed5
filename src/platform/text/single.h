#pragma once

// The bulletin's counters and sums (calls, minutes, new users, a name's
// length halved) are single-precision values: their rounding and their
// overflow are part of what the bulletin shows.
namespace vh::str {

using Single = float;

/// a + b in single precision; throws RunError(kOverflow) when the sum passes
/// the largest single-precision value.
Single CheckedAdd(Single a, Single b);

}  // namespace vh::str
