#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vh::testing {

/// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;

/// A PNG file's pixels as 8-bit RGB, for tests that look at what a
/// renderer drew.
class PngImage {
 public:
  /// Reads the PNG at `path` (any colour type and depth; transparency is
  /// composed onto black). Throws std::runtime_error, with libpng's message,
  /// when the file cannot be read or is not a PNG.
  static PngImage Read(const std::string& path);

  int width() const { return width_; }
  int height() const { return height_; }
  /// The pixel at column x, row y, counted from the top left; x and y must
  /// lie inside the image.
  Rgb at(int x, int y) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgb_;  // 3 bytes a pixel, rows top to bottom
};

}  // namespace vh::testing
