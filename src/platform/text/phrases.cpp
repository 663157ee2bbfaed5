/*
 * Builds short pieces of message text; the numeric Plural writes its count out and leaves the
 * choice of noun to the text one.
 */
#include "platform/text/phrases.h"

namespace vh {

std::string Quote(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string Plural(long long count, std::string_view one, std::string_view many) {
  return Plural(std::to_string(count), one, many);
}

// Only the exact text "1" takes the singular, so "-1" and "01" take many.
std::string Plural(std::string_view count, std::string_view one, std::string_view many) {
  return std::string(count) + " " + std::string(count == "1" ? one : many);
}

}  // namespace vh
