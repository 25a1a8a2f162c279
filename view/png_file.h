// Reading and encoding PNG files with libpng, keeping the colour type, the
// bit depth, the palette and the transparency of the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture.h"

namespace swirl::view {

// Reads the PNG file at path, which must be width x height pixels. On
// failure returns nullopt with error set to the reason (the picture's size,
// "not a PNG file", or what the system or libpng said).
std::optional<Picture> read_png(const std::string& path, int width, int height, std::string& error);

// The PNG file of a picture, in memory. On failure returns nullopt with error
// set to libpng's reason.
std::optional<std::vector<std::uint8_t>> encode_png(const Picture& picture, std::string& error);

}  // namespace swirl::view
