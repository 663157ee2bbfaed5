#pragma once

#include <string_view>

#include "platform/text/byte_text.h"
#include "platform/text/single.h"

// Numbers as the log and the bulletin write them.
namespace vh::str {

/// A number as text: a leading blank for 0 and above, "-" for negative
/// values; plain digits for whole numbers up to 9 999 999, else the
/// shortest of up to 7 significant digits, with exponent notation from
/// 10 000 000 on: " 125", " 1E+07", " 1.234568E+07", " .5", "-2.5".
Text FormatNumber(Single value);
/// The number at the start of s: an optional sign, digits, a decimal point
/// and an exponent (E or D, either case), skipping blanks, TABs, CR and LF
/// anywhere and stopping at the first other byte; no digits give 0.
/// Throws RunError(kOverflow) for a value beyond single precision (9E99).
Single ParseLeadingNumber(std::string_view s);

}  // namespace vh::str
