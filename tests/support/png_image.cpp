/*
 * Decodes a PNG through libpng's simplified API into a packed RGB buffer, from which single pixels
 * are then read as 0xRRGGBB numbers.
 */
#include "support/png_image.h"

#include <png.h>

#include <stdexcept>

namespace vh::testing {

PngImage PngImage::Read(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    throw std::runtime_error(path + ": " + image.message);
  }
  image.format = PNG_FORMAT_RGB;
  PngImage result;
  result.width_ = static_cast<int>(image.width);
  result.height_ = static_cast<int>(image.height);
  // PNG_IMAGE_SIZE depends on the format, so that has to be set first.
  result.rgb_.resize(PNG_IMAGE_SIZE(image));
  const png_color black{0, 0, 0};
  const bool read = png_image_finish_read(&image, &black, result.rgb_.data(), 0, nullptr) != 0;
  const std::string message = image.message;
  // The free comes before the check so that both outcomes pass through it.
  png_image_free(&image);
  if (!read) {
    throw std::runtime_error(path + ": " + message);
  }
  return result;
}

Rgb PngImage::at(int x, int y) const {
  // In an image 4 pixels wide, (1, 2) gives (2 * 4 + 1) * 3 = 27.
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
  return static_cast<Rgb>(rgb_[i] << 16 | rgb_[i + 1] << 8 | rgb_[i + 2]);
}

}  // namespace vh::testing
