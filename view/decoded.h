// A decoded picture of any size before it is brought to the screen's size:
// 8-bit RGBA samples, with the limit on its size that every reader checks
// before it takes the memory for the pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace swirl::view {

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel, alpha not premultiplied
};

// At most 2^24 pixels (a 16-megapixel photograph, 4096 x 4096) and 65535 a
// side, whatever the file says: the largest picture in the widest form, a
// 16-bit RGBA PNG, then takes about 200 MiB (its 128 MiB of samples, 64 MiB
// of RGBA), which a test holds to 320 MiB of address space.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 24;
constexpr std::uint64_t kMaxSide = 65535;

// "" where a width x height picture is within the limits; else the error
// to report, "the picture is W x H; at most ... pixels".
inline std::string size_error(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return "the picture is " + std::to_string(width) + " x " + std::to_string(height);
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
    return "the picture is " + std::to_string(width) + " x " + std::to_string(height) + "; at most " +
           std::to_string(kMaxPixels) + " pixels and " + std::to_string(kMaxSide) + " a side are read";
  }
  return "";
}

// A picture of width x height pixels, all transparent black; its size must
// be within the limits.
inline Decoded blank_decoded(int width, int height) {
  Decoded d;
  d.width = width;
  d.height = height;
  d.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  return d;
}

}  // namespace swirl::view
