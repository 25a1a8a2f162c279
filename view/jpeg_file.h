// Reading JPEG files of any size with libjpeg(-turbo), into RGBA.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "decoded.h"

namespace swirl::view {

// Reads a JPEG picture from file, forward only. On failure returns nullopt
// with error set to the reason (the picture's size beyond the limits, or
// what libjpeg said).
std::optional<Decoded> read_jpeg(std::FILE* file, std::string& error);

}  // namespace swirl::view
