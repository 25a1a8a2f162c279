// From the PNG reader's samples to RGBA, one pixel at a time.
#include "picture_rgba.h"

#include <png.h>

namespace swirl::view {

namespace {

// Sample k of the pixel at p, at the picture's bit depth: its full value,
// and spread to 0-255.
struct Sample {
  unsigned full;
  std::uint8_t eight;
};

Sample sample(const Picture& pic, const std::uint8_t* p, int k) {
  if (pic.bit_depth == 16) {
    const unsigned v = unsigned{p[2 * k]} << 8 | p[2 * k + 1];
    return {v, p[2 * k]};
  }
  const unsigned v = p[k];
  const unsigned max = (1u << pic.bit_depth) - 1;
  return {v, static_cast<std::uint8_t>(v * 255 / max)};
}

}  // namespace

Decoded rgba_of(const Picture& pic) {
  Decoded out = blank_decoded(pic.width, pic.height);
  std::uint8_t* o = out.rgba.data();
  const Transparency& t = pic.trns;
  for (int y = 0; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x, o += 4) {
      const std::uint8_t* p = pic.at(x, y);
      switch (pic.color_type) {
        case PNG_COLOR_TYPE_PALETTE: {
          const Rgb c = pic.palette[*p];  // the reader has checked every index
          o[0] = c.r, o[1] = c.g, o[2] = c.b;
          o[3] = *p < t.alpha.size() ? t.alpha[*p] : 255;
          break;
        }
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
          const Sample g = sample(pic, p, 0);
          o[0] = o[1] = o[2] = g.eight;
          o[3] = pic.color_type == PNG_COLOR_TYPE_GRAY_ALPHA ? sample(pic, p, 1).eight
                 : t.has_color && g.full == t.gray           ? 0
                                                             : 255;
          break;
        }
        default: {  // RGB and RGBA
          const Sample r = sample(pic, p, 0), g = sample(pic, p, 1), b = sample(pic, p, 2);
          o[0] = r.eight, o[1] = g.eight, o[2] = b.eight;
          o[3] = pic.color_type == PNG_COLOR_TYPE_RGB_ALPHA ? sample(pic, p, 3).eight
                 : t.has_color && r.full == t.red && g.full == t.green && b.full == t.blue ? 0
                                                                                         : 255;
          break;
        }
      }
    }
  }
  return out;
}

}  // namespace swirl::view
