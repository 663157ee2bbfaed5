#pragma once

#include <string>
#include <vector>

namespace vh::testing {

/// Columns col..col+width-1 of lines top..bottom (1-based) of a text
/// snapshot, cut by code points since the snapshot is UTF-8.
inline std::vector<std::string> TextLines(const std::string& snapshot,
                                          int top,
                                          int bottom,
                                          int col,
                                          int width) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (int row = 1; row <= bottom && at < snapshot.size(); ++row) {
    const std::size_t end = snapshot.find('\n', at);
    if (row >= top) {
      std::string line;
      int column = 1;
      for (std::size_t i = at; i < end; ++column) {
        std::size_t len = 1;
        const auto lead = static_cast<unsigned char>(snapshot[i]);
        if (lead >= 0xF0) {
          len = 4;
        } else if (lead >= 0xE0) {
          len = 3;
        } else if (lead >= 0xC0) {
          len = 2;
        }
        if (column >= col && column < col + width) {
          line += snapshot.substr(i, len);
        }
        i += len;
      }
      lines.push_back(line);
    }
    at = end + 1;
  }
  return lines;
}

/// The same for an attribute snapshot (two hexadecimal digits a cell).
inline std::vector<std::string> AttrLines(const std::string& snapshot,
                                          int top,
                                          int bottom,
                                          int col,
                                          int width) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (int row = 1; row <= bottom && at < snapshot.size(); ++row) {
    if (row >= top) {
      lines.push_back(snapshot.substr(at + static_cast<std::size_t>(col - 1) * 2,
                                      static_cast<std::size_t>(width) * 2));
    }
    at = snapshot.find('\n', at) + 1;
  }
  return lines;
}

}  // namespace vh::testing
