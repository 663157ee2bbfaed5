#pragma once

#include <algorithm>
#include <string>
#include <vector>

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

/// The lines of `text`, split at LF, without their LF; a last line without
/// one counts too.
inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

}  // namespace vh::testing
