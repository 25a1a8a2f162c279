// Reading the first picture of a GIF file, of any size, with giflib, into
// RGBA.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "decoded.h"

namespace swirl::view {

// Reads the first image of a GIF file (a still picture, or an animation's
// first frame) from file, forward only, on its logical screen, transparent
// where the image does not cover it or is transparent. On failure returns
// nullopt with error set to the reason (a size beyond the limits, a colour
// index beyond the colour table, or what giflib said).
std::optional<Decoded> read_gif(std::FILE* file, std::string& error);

}  // namespace swirl::view
