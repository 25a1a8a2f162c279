// A picture as the viewer moves it: its pixels kept exactly as the PNG file
// stores them (palette indices, grey levels or colour samples, 8 or 16 bits),
// so that moving a pixel copies its bytes and converts nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace swirl::view {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The tRNS chunk: alpha values of palette entries, or one transparent grey
// level or colour.
struct Transparency {
  std::vector<std::uint8_t> alpha;  // indexed pictures
  bool has_color = false;           // grey and colour pictures
  std::uint16_t gray = 0, red = 0, green = 0, blue = 0;
};

// The chunks that say how the samples are to be shown (gAMA, cHRM, sRGB,
// iCCP, sBIT), in the file's own units. A moved picture keeps them: its
// samples are the source's samples, so they must look as they did.
struct ColourInfo {
  std::optional<std::int32_t> gamma;     // times 100000
  std::optional<std::array<std::int32_t, 8>> chromaticities;  // white, red, green, blue x and y, times 100000
  std::optional<int> srgb_intent;
  std::string icc_name;                  // with icc_profile, when there is one
  std::vector<std::uint8_t> icc_profile;
  std::optional<std::array<std::uint8_t, 5>> significant_bits;  // red, green, blue, grey, alpha
};

struct Picture {
  int width = 0;
  int height = 0;
  int color_type = 0;  // a PNG colour type (PNG_COLOR_TYPE_...)
  int bit_depth = 8;   // as in the file; depths below 8 hold one sample per byte here
  std::vector<Rgb> palette;
  Transparency trns;
  ColourInfo colour;
  int pixel_bytes = 1;               // bytes per pixel in pixels
  std::vector<std::uint8_t> pixels;  // rows top to bottom, width * pixel_bytes bytes each

  std::uint8_t* at(int x, int y) { return &pixels[offset(x, y)]; }
  const std::uint8_t* at(int x, int y) const { return &pixels[offset(x, y)]; }

 private:
  std::size_t offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
           static_cast<std::size_t>(pixel_bytes);
  }
};

// A picture of the same format as format (palette, transparency and sample
// layout) and the given size, every byte zero.
inline Picture blank_like(const Picture& format, int width, int height) {
  Picture p = format;
  p.width = width;
  p.height = height;
  p.pixels.assign(
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(format.pixel_bytes),
      0);
  return p;
}

}  // namespace swirl::view
