// Decoding BMP pictures of any size, into RGBA: the uncompressed forms (1,
// 4 and 8 bits a pixel with a colour table, 16, 24 and 32 bits, with or
// without bit-field masks), which are what programs write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decoded.h"

namespace swirl::view {

// Decodes the BMP picture held in data. On failure returns nullopt with
// error set to the reason (a size beyond the limits, a form that is not
// read, a file that ends before its pixels do, or a colour index beyond the
// colour table).
std::optional<Decoded> decode_bmp(const std::vector<std::uint8_t>& data, std::string& error);

}  // namespace swirl::view
