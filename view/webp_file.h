// Decoding WebP pictures of any size with libwebp, into RGBA.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decoded.h"

namespace swirl::view {

// Decodes the still WebP picture held in data. On failure returns nullopt
// with error set to the reason (a size beyond the limits, an animation, or
// what libwebp said).
std::optional<Decoded> decode_webp(const std::vector<std::uint8_t>& data, std::string& error);

}  // namespace swirl::view
