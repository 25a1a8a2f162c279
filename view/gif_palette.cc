// Choosing a GIF animation's palette. Frames are compared pixel for pixel
// with the PNG output, so colours are kept exactly wherever 256 hold them,
// and a reduction never dithers: dithering would make a pixel's colour
// depend on its neighbours, which the table moves.
#include "gif_palette.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <vector>

#include "quantize.h"
#include "render.h"

namespace swirl::view {

namespace {

Rgb rgb_of(std::uint32_t c) {
  return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
}

int squared_distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

std::uint8_t nearest(const std::vector<Rgb>& palette, Rgb c) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < palette.size(); ++i) {
    if (squared_distance(palette[i], c) < squared_distance(palette[best], c)) best = i;
  }
  return static_cast<std::uint8_t>(best);
}

// The background as the PNG output shows it: the pixel background_pixel
// makes in the source's format (a grey picture's luminance, a palette's
// nearest entry where it is full), looked at.
std::uint32_t shown_background(const Picture& source, Rgb background) {
  Picture one = blank_like(source, 1, 1);
  const std::vector<std::uint8_t> px = background_pixel(one, background);
  std::copy(px.begin(), px.end(), one.pixels.begin());
  std::vector<std::uint32_t> rgb;
  to_rgb(one, rgb);
  return rgb[0];
}

#ifdef SWIRL_HAVE_IMAGEQUANT
// libimagequant's palette of at most 256 colours for rgb, the background
// among them where it is used, and each pixel's index, undithered.
bool quantize(const std::vector<std::uint32_t>& rgb, int width, int height, const Rgb* background, GifPicture& out) {
  std::vector<Rgb> colours(rgb.size());
  for (std::size_t i = 0; i < rgb.size(); ++i) colours[i] = rgb_of(rgb[i]);
  if (!liq_quantize(colours, width, height, background, Dither::none, out.picture.palette, out.picture.pixels)) {
    return false;
  }
  out.reduced_by = "libimagequant";
  return true;
}
#else
// giflib's quantizer: 255 colours, and the background as one of its own
// where it is used.
bool quantize(const std::vector<std::uint32_t>& rgb, int width, int height, const Rgb* background, GifPicture& out) {
  std::vector<GifByteType> r(rgb.size()), g(rgb.size()), b(rgb.size());
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    const Rgb c = rgb_of(rgb[i]);
    r[i] = c.r;
    g[i] = c.g;
    b[i] = c.b;
  }
  int size = background != nullptr ? 255 : 256;
  GifColorType map[256] = {};
  if (GifQuantizeBuffer(static_cast<unsigned>(width), static_cast<unsigned>(height), &size, r.data(), g.data(),
                        b.data(), out.picture.pixels.data(), map) != GIF_OK) {
    return false;
  }
  out.picture.palette.clear();
  for (int i = 0; i < size; ++i) out.picture.palette.push_back({map[i].Red, map[i].Green, map[i].Blue});
  if (background != nullptr) out.picture.palette.push_back(*background);
  out.reduced_by = "giflib's quantizer";
  return true;
}
#endif

}  // namespace

GifPicture gif_indexed(const Picture& source, Rgb background, bool background_used) {
  GifPicture out;
  Picture& pic = out.picture;
  pic = source;
  pic.color_type = PNG_COLOR_TYPE_PALETTE;
  pic.bit_depth = 8;
  pic.pixel_bytes = 1;
  pic.trns = {};
  pic.colour.significant_bits.reset();  // their meaning was the samples'
  pic.pixels.assign(static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height), 0);

  std::vector<std::uint32_t> rgb;
  to_rgb(source, rgb);
  const std::uint32_t bg = shown_background(source, background);
  std::vector<std::uint32_t> colours = rgb;
  if (background_used) colours.push_back(bg);
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());

  const auto index_of = [&colours](std::uint32_t c) {
    return static_cast<std::uint8_t>(std::lower_bound(colours.begin(), colours.end(), c) - colours.begin());
  };
  if (colours.size() <= 256) {
    pic.palette.clear();
    for (const std::uint32_t c : colours) pic.palette.push_back(rgb_of(c));
    for (std::size_t i = 0; i < rgb.size(); ++i) pic.pixels[i] = index_of(rgb[i]);
    out.background = background_used ? index_of(bg) : 0;
    return out;
  }
  out.colours_before = static_cast<int>(colours.size());
  const Rgb shown_bg = rgb_of(bg);
  if (!quantize(rgb, source.width, source.height, background_used ? &shown_bg : nullptr, out) || pic.palette.empty()) {
    pic.palette.assign(1, Rgb{});  // cannot happen for a picture of this size; all black
    std::fill(pic.pixels.begin(), pic.pixels.end(), 0);
  }
  const auto exact = std::find(pic.palette.begin(), pic.palette.end(), shown_bg);
  out.background = exact != pic.palette.end() ? static_cast<std::uint8_t>(exact - pic.palette.begin())
                                              : nearest(pic.palette, shown_bg);
  return out;
}

}  // namespace swirl::view
