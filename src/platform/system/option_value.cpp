/*
 * Reads an option's value from its own argument, or else consumes the next one, even if that looks
 * like an option.
 */
#include "platform/system/option_value.h"

namespace vh::system {

std::optional<std::string> TakeOptionValue(const std::string& argument,
                                           const std::vector<std::string>& arguments,
                                           std::size_t& next) {
  if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
    // "--x=a=b" gives "a=b", and next stays put.
    return argument.substr(equals + 1);
  }
  if (next < arguments.size()) {
    return arguments[next++];
  }
  return std::nullopt;
}

}  // namespace vh::system
