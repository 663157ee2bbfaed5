#pragma once

#include <string>

namespace vh::testing {

/// The text between the first `from` in `text` and the next `to` after it,
/// or "(no FROM)" when `from` is not there.
inline std::string Between(const std::string& text,
                           const std::string& from,
                           const std::string& to) {
  const std::size_t start = text.find(from);
  if (start == std::string::npos) {
    return "(no " + from + ")";
  }
  const std::size_t end = text.find(to, start + from.size());
  return text.substr(start + from.size(), end - start - from.size());
}

/// How often `what` stands in `text`, none overlapping.
inline std::size_t CountOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) {
    ++n;
  }
  return n;
}

}  // namespace vh::testing
