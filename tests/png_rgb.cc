// Reading PNG files as RGB with libpng's simplified interface.
#include "png_rgb.h"

#include <png.h>

namespace swirl::testing {

Rgb8 read_rgb(const std::string& path) {
  Rgb8 out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return out;
  image.format = PNG_FORMAT_RGB;
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) == 0) return {};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

std::string first_difference(const Rgb8& a, const Rgb8& b) {
  if (a.width != b.width || a.height != b.height) {
    return std::to_string(a.width) + " x " + std::to_string(a.height) + " against " + std::to_string(b.width) + " x " +
           std::to_string(b.height);
  }
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    if (a.pixels[i] != b.pixels[i]) {
      const auto px = static_cast<int>(i / 3);
      return "pixel " + std::to_string(px % a.width) + ", " + std::to_string(px / a.width);
    }
  }
  return "";
}

}  // namespace swirl::testing
