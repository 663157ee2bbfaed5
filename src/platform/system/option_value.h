#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vh::system {

/// The value of the option in `argument`, one of a command line's
/// `arguments` read from the front: what follows its first "="
/// ("--output=FILE", an empty value too), else the argument at `next`,
/// which is taken (next moves past it). Nothing when there is neither.
std::optional<std::string> TakeOptionValue(const std::string& argument,
                                           const std::vector<std::string>& arguments,
                                           std::size_t& next);

}  // namespace vh::system
