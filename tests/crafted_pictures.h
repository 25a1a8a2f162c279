// Hostile pictures made byte by byte for the table of bad inputs: headers
// that claim more pixels than are read, files cut short, and forms that are
// not read, one or more for each format the viewers take.
#pragma once

#include <cstdint>
#include <string>

namespace swirl::testing {

// A PNG file of a signature, a header claiming width x height 8-bit RGB
// pixels, and the end chunk: no pixels at all.
std::string png_claiming(std::uint32_t width, std::uint32_t height);

// A JPEG file of one grey component whose frame header claims width x
// height, with a scan header and the end marker but no data.
std::string jpeg_claiming(std::uint16_t width, std::uint16_t height);

// A GIF file whose logical screen and first image both claim width x
// height, with a colour table of two entries and no pixels.
std::string gif_claiming(std::uint16_t width, std::uint16_t height);

// A WebP file whose lossy frame header claims width x height (at most
// 16383 each), with no picture data.
std::string webp_claiming(std::uint16_t width, std::uint16_t height);

// A BMP file with a 40-byte information header of width x height pixels
// at bpp bits, the given compression, a grey colour table of colours
// entries, and pixel_bytes bytes of pixels (each 0x11).
std::string bmp_file(std::int32_t width, std::int32_t height, int bpp, std::uint32_t compression, int colours,
                     std::size_t pixel_bytes);

}  // namespace swirl::testing
