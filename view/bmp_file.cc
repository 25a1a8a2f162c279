// BMP decoding, written out since Debian has no library for it. The file:
// a 14-byte header ("BM", the file's size, the pixels' offset), an
// information header (12 bytes in the old OS/2 form; 40, 52, 56, 108 or 124
// in Windows' forms), optional bit-field masks and a colour table, then the
// rows, each padded to 4 bytes, bottom row first unless the height is
// negative. Every number is little-endian, and every offset and size is
// checked against the file's length before it is used.
#include "bmp_file.h"

#include <algorithm>

namespace swirl::view {

namespace {

std::uint32_t le(const std::vector<std::uint8_t>& d, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v << 8 | d[at + static_cast<std::size_t>(k)];
  return v;
}

// A bit-field mask's position and width, so that a sample becomes 0-255.
struct Field {
  int shift = 0;
  int bits = 0;
  // The sample in v, or none where the mask is empty.
  std::uint8_t of(std::uint32_t v, std::uint8_t none) const {
    if (bits == 0) return none;
    const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    const std::uint64_t x = (v >> shift) & max;
    return static_cast<std::uint8_t>((x * 255 + max / 2) / max);
  }
};

Field field_of(std::uint32_t mask) {
  Field f;
  if (mask == 0) return f;
  while ((mask & 1) == 0) {
    mask >>= 1;
    ++f.shift;
  }
  while ((mask & 1) != 0 && f.bits < 32) {
    mask >>= 1;
    ++f.bits;
  }
  return f;
}

constexpr std::uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;

}  // namespace

std::optional<Decoded> decode_bmp(const std::vector<std::uint8_t>& d, std::string& error) {
  const auto fail = [&error](std::string why) {
    error = std::move(why);
    return std::nullopt;
  };
  const std::string ends = "the file ends before the picture does";
  if (d.size() < 26) return fail(ends);
  const std::uint32_t pixels_at = le(d, 10, 4);
  const std::uint32_t header = le(d, 14, 4);
  const bool core = header == 12;
  if (!core && header != 40 && header != 52 && header != 56 && header != 108 && header != 124) {
    return fail("not a readable BMP file: an information header of " + std::to_string(header) + " bytes");
  }
  if (d.size() < 14 + std::size_t{header}) return fail(ends);
  // Both signed in Windows' headers (a negative height is top-down).
  const std::int64_t width = core ? std::int64_t{le(d, 18, 2)} : std::int64_t{static_cast<std::int32_t>(le(d, 18, 4))};
  const std::int64_t signed_height =
      core ? std::int64_t{le(d, 20, 2)} : std::int64_t{static_cast<std::int32_t>(le(d, 22, 4))};
  const int bpp = static_cast<int>(core ? le(d, 24, 2) : le(d, 28, 2));
  const std::uint32_t compression = core ? kRgb : le(d, 30, 4);
  const bool top_down = signed_height < 0;
  const std::int64_t height = top_down ? -signed_height : signed_height;
  if (width <= 0 || height <= 0) return fail("not a readable BMP file: the picture is " + std::to_string(width) +
                                              " x " + std::to_string(signed_height));
  if (std::string e = size_error(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)); !e.empty()) {
    return fail(e);
  }
  if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) {
    return fail("a compressed BMP file (compression " + std::to_string(compression) +
                "); only uncompressed ones are read");
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    return fail("not a readable BMP file: " + std::to_string(bpp) + " bits a pixel");
  }
  if (compression != kRgb && bpp != 16 && bpp != 32) return fail("not a readable BMP file: bit fields at " +
                                                                   std::to_string(bpp) + " bits a pixel");

  // The masks: in the header from 52 bytes on, else just after it.
  Field red = field_of(0x7C00), green = field_of(0x03E0), blue = field_of(0x001F), alpha;
  if (bpp == 32) {
    red = field_of(0xFF0000);
    green = field_of(0xFF00);
    blue = field_of(0xFF);
  }
  if (compression != kRgb) {
    const std::size_t at = 14 + 40;
    const int masks = compression == kAlphaBitFields || header >= 56 ? 4 : 3;
    if (d.size() < at + 4 * static_cast<std::size_t>(masks)) return fail(ends);
    red = field_of(le(d, at, 4));
    green = field_of(le(d, at + 4, 4));
    blue = field_of(le(d, at + 8, 4));
    if (masks == 4) alpha = field_of(le(d, at + 12, 4));
  }

  // The colour table, after the headers and any masks that follow them.
  std::vector<std::uint8_t> table;  // R, G, B of each entry
  if (bpp <= 8) {
    const std::size_t at = 14 + std::size_t{header};
    const std::size_t entry = core ? 3 : 4;
    std::size_t count = core ? 0 : le(d, 46, 4);
    if (count == 0 || count > (std::size_t{1} << bpp)) count = std::size_t{1} << bpp;
    count = std::min(count, at < pixels_at ? (pixels_at - at) / entry : 0);
    if (d.size() < at + count * entry) return fail(ends);
    for (std::size_t i = 0; i < count; ++i) {
      table.insert(table.end(), {d[at + i * entry + 2], d[at + i * entry + 1], d[at + i * entry]});
    }
  }

  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  const std::size_t row_bytes = (w * static_cast<std::size_t>(bpp) + 31) / 32 * 4;
  if (pixels_at > d.size() || (d.size() - pixels_at) / row_bytes < h) return fail(ends);
  Decoded out;
  try {
    out = blank_decoded(static_cast<int>(width), static_cast<int>(height));
  } catch (...) {
    return fail("out of memory");
  }
  for (std::size_t row = 0; row < h; ++row) {
    const std::size_t src = pixels_at + row * row_bytes;
    const std::size_t y = top_down ? row : h - 1 - row;
    std::uint8_t* p = &out.rgba[y * w * 4];
    for (std::size_t x = 0; x < w; ++x, p += 4) {
      if (bpp <= 8) {
        const std::size_t bit = x * static_cast<std::size_t>(bpp);
        const unsigned byte = d[src + bit / 8];
        const unsigned index = (byte >> (8 - bpp - static_cast<int>(bit % 8))) & ((1u << bpp) - 1);
        if (3 * std::size_t{index} >= table.size()) {
          return fail("pixel (column " + std::to_string(x) + ", row " + std::to_string(y) + ") is colour index " +
                      std::to_string(index) + "; the colour table has " + std::to_string(table.size() / 3) +
                      " colours");
        }
        std::copy_n(&table[3 * std::size_t{index}], 3, p);
        p[3] = 255;
      } else if (bpp == 24) {
        p[0] = d[src + 3 * x + 2];
        p[1] = d[src + 3 * x + 1];
        p[2] = d[src + 3 * x];
        p[3] = 255;
      } else {
        const std::uint32_t v = le(d, src + x * static_cast<std::size_t>(bpp / 8), bpp / 8);
        p[0] = red.of(v, 0);
        p[1] = green.of(v, 0);
        p[2] = blue.of(v, 0);
        p[3] = alpha.of(v, 255);
      }
    }
  }
  return out;
}

}  // namespace swirl::view
