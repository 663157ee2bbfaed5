#pragma once

#include <string>
#include <string_view>

namespace vh {

/// A value as reports and messages name it: in double quotes, as it
/// stands ("Gullmere" for Gullmere). Made printable, if need be, with the
/// rest of the line.
std::string Quote(std::string_view text);

/// A count and its noun: "1 call", "0 calls", "2 calls".
std::string Plural(long long count, std::string_view one, std::string_view many);
/// The same for a count already written out as it is shown ("1", "12").
std::string Plural(std::string_view count, std::string_view one, std::string_view many);

}  // namespace vh
