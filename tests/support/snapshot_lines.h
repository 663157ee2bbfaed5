#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vh::testing {

/// Lines top..bottom (1-based) of a snapshot, without their line ends.
inline std::vector<std::string_view> SnapshotRows(std::string_view snapshot, int top, int bottom) {
  std::vector<std::string_view> rows;
  std::size_t at = 0;
  for (int row = 1; row <= bottom && at < snapshot.size(); ++row) {
    std::size_t end = snapshot.find('\n', at);
    if (end == std::string_view::npos) {
      end = snapshot.size();
    }
    if (row >= top) {
      rows.push_back(snapshot.substr(at, end - at));
    }
    at = end + 1;
  }
  return rows;
}

/// Columns col..col+width-1 of lines top..bottom (1-based) of a text
/// snapshot, cut by code points since the snapshot is UTF-8.
inline std::vector<std::string> TextLines(const std::string& snapshot,
                                          int top,
                                          int bottom,
                                          int col,
                                          int width) {
  std::vector<std::string> lines;
  for (const std::string_view row : SnapshotRows(snapshot, top, bottom)) {
    std::string line;
    int column = 1;
    for (std::size_t i = 0; i < row.size(); ++column) {
      std::size_t len = 1;
      const auto lead = static_cast<unsigned char>(row[i]);
      if (lead >= 0xF0) {
        len = 4;
      } else if (lead >= 0xE0) {
        len = 3;
      } else if (lead >= 0xC0) {
        len = 2;
      }
      if (column >= col && column < col + width) {
        line += row.substr(i, len);
      }
      i += len;
    }
    lines.push_back(line);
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
  for (const std::string_view row : SnapshotRows(snapshot, top, bottom)) {
    lines.emplace_back(
        row.substr(static_cast<std::size_t>(col - 1) * 2, static_cast<std::size_t>(width) * 2));
  }
  return lines;
}

}  // namespace vh::testing
