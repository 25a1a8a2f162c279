// Colours to an 8-bit palette: exactly where there are at most 256 of them,
// else reduced by libimagequant, with the dithering asked for.
#pragma once

#include <vector>

#include "picture.h"

namespace swirl::view {

enum class Dither { none, ordered, fs };

// libimagequant's palette of at most 256 colours for the width x height
// colours rgb, with fixed among them where it is not null, and each
// colour's index in it: undithered, with an ordered (Bayer) dither, or
// with Floyd-Steinberg error diffusion. False where libimagequant fails.
bool liq_quantize(const std::vector<Rgb>& rgb, int width, int height, const Rgb* fixed, Dither dither,
                  std::vector<Rgb>& palette, std::vector<std::uint8_t>& indices);

// The colours as an indexed picture of 8 bits, its palette exactly the
// colours where they are at most 256 (fixed among them where not null),
// else libimagequant's. Without libimagequant, more than 256 colours stay
// an 8-bit RGB picture. colours_before is set to how many there were where
// they were reduced, else 0.
Picture palette_picture(const std::vector<Rgb>& rgb, int width, int height, const Rgb* fixed, Dither dither,
                        int& colours_before);

}  // namespace swirl::view
