// Palettes. Where the colours are few they are the palette, sorted, and
// nothing changes; where they are more, libimagequant chooses 256. Its
// remapping dithers by error diffusion at a level from 0 to 1; the ordered
// dither, which libimagequant lacks, is a Bayer matrix's offset added to
// each colour before the nearest palette entry is taken.
#include "quantize.h"

#include <png.h>
#ifdef SWIRL_HAVE_IMAGEQUANT
#include <libimagequant.h>
#endif

#include <algorithm>
#include <cstdint>

namespace swirl::view {

namespace {

std::uint32_t key(Rgb c) { return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b; }

#ifdef SWIRL_HAVE_IMAGEQUANT
int squared_distance(int r, int g, int b, Rgb p) {
  const int dr = r - p.r, dg = g - p.g, db = b - p.b;
  return dr * dr + dg * dg + db * db;
}

std::uint8_t nearest(const std::vector<Rgb>& palette, int r, int g, int b) {
  std::size_t best = 0;
  int best_d = squared_distance(r, g, b, palette[0]);
  for (std::size_t i = 1; i < palette.size(); ++i) {
    const int d = squared_distance(r, g, b, palette[i]);
    if (d < best_d) best = i, best_d = d;
  }
  return static_cast<std::uint8_t>(best);
}

// The 8 x 8 Bayer matrix: each threshold 0-63 once, spread so that every
// small square holds low and high ones alike.
constexpr std::uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

// Each colour's nearest entry after the matrix's offset, which spans about
// one step between neighbouring palette colours (256 colours spread over
// the cube leave steps of about 32).
void ordered_remap(const std::vector<Rgb>& rgb, int width, const std::vector<Rgb>& palette,
                   std::vector<std::uint8_t>& indices) {
  constexpr int kSpread = 32;
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    const std::size_t x = i % static_cast<std::size_t>(width), y = i / static_cast<std::size_t>(width);
    const int offset = (kBayer[y % 8][x % 8] * 2 + 1 - 64) * kSpread / 128;
    const Rgb c = rgb[i];
    indices[i] = nearest(palette, c.r + offset, c.g + offset, c.b + offset);
  }
}

#endif

}  // namespace

#ifdef SWIRL_HAVE_IMAGEQUANT
bool liq_quantize(const std::vector<Rgb>& rgb, int width, int height, const Rgb* fixed, Dither dither,
                  std::vector<Rgb>& palette, std::vector<std::uint8_t>& indices) {
  std::vector<liq_color> rgba(rgb.size());
  for (std::size_t i = 0; i < rgb.size(); ++i) rgba[i] = {rgb[i].r, rgb[i].g, rgb[i].b, 255};
  indices.assign(rgb.size(), 0);
  liq_attr* attr = liq_attr_create();
  liq_image* image = attr != nullptr ? liq_image_create_rgba(attr, rgba.data(), width, height, 0) : nullptr;
  liq_result* result = nullptr;
  bool ok = image != nullptr && liq_set_max_colors(attr, 256) == LIQ_OK &&
            (fixed == nullptr || liq_image_add_fixed_color(image, {fixed->r, fixed->g, fixed->b, 255}) == LIQ_OK) &&
            liq_image_quantize(image, attr, &result) == LIQ_OK;
  if (ok) {
    liq_set_dithering_level(result, dither == Dither::fs ? 1.0f : 0.0f);
    ok = liq_write_remapped_image(result, image, indices.data(), indices.size()) == LIQ_OK;
  }
  if (ok) {
    const liq_palette* p = liq_get_palette(result);
    palette.clear();
    for (unsigned i = 0; i < p->count; ++i) palette.push_back({p->entries[i].r, p->entries[i].g, p->entries[i].b});
    ok = !palette.empty();
  }
  if (result != nullptr) liq_result_destroy(result);
  if (image != nullptr) liq_image_destroy(image);
  if (attr != nullptr) liq_attr_destroy(attr);
  if (ok && dither == Dither::ordered) ordered_remap(rgb, width, palette, indices);
  return ok;
}
#else
bool liq_quantize(const std::vector<Rgb>&, int, int, const Rgb*, Dither, std::vector<Rgb>&,
                  std::vector<std::uint8_t>&) {
  return false;
}
#endif

Picture palette_picture(const std::vector<Rgb>& rgb, int width, int height, const Rgb* fixed, Dither dither,
                        int& colours_before) {
  Picture pic;
  pic.width = width;
  pic.height = height;
  pic.color_type = PNG_COLOR_TYPE_PALETTE;
  pic.bit_depth = 8;
  pic.pixel_bytes = 1;
  colours_before = 0;
  std::vector<std::uint32_t> colours;
  for (const Rgb c : rgb) colours.push_back(key(c));
  if (fixed != nullptr) colours.push_back(key(*fixed));
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  if (colours.size() <= 256) {
    for (const std::uint32_t c : colours) {
      pic.palette.push_back({static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c)});
    }
    for (const Rgb c : rgb) {
      pic.pixels.push_back(
          static_cast<std::uint8_t>(std::lower_bound(colours.begin(), colours.end(), key(c)) - colours.begin()));
    }
    return pic;
  }
  colours_before = static_cast<int>(colours.size());
  if (liq_quantize(rgb, width, height, fixed, dither, pic.palette, pic.pixels)) return pic;
  // Kept as they are: 8-bit RGB.
  colours_before = 0;
  pic.color_type = PNG_COLOR_TYPE_RGB;
  pic.pixel_bytes = 3;
  pic.palette.clear();
  pic.pixels.clear();
  for (const Rgb c : rgb) pic.pixels.insert(pic.pixels.end(), {c.r, c.g, c.b});
  return pic;
}

}  // namespace swirl::view
