// The hostile pictures, each format's header written out field by field in
// its own byte order.
#include "crafted_pictures.h"

#include <zlib.h>

namespace swirl::testing {

namespace {

// Lowest byte first: le(0x0102, 2) gives 02 01. A value too wide for bytes silently loses its high
// part, and bytes may be at most 4, since shifting 32 bits or more is undefined.
std::string le(std::uint32_t v, int bytes) {
  std::string s;
  for (int k = 0; k < bytes; ++k) s += static_cast<char>(v >> (8 * k));
  return s;
}

std::string be(std::uint32_t v, int bytes) {
  std::string s;
  for (int k = bytes - 1; k >= 0; --k) s += static_cast<char>(v >> (8 * k));
  return s;
}

// The length counts data alone, while the CRC covers type and data. type must have at least four
// characters; empty data gives a 12-byte chunk.
std::string png_chunk(const char* type, const std::string& data) {
  const std::string body = std::string(type, 4) + data;
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return be(static_cast<std::uint32_t>(data.size()), 4) + body + be(static_cast<std::uint32_t>(crc), 4);
}

}  // namespace

std::string png_claiming(std::uint32_t width, std::uint32_t height) {
  const std::string header = be(width, 4) + be(height, 4) + std::string{8, 2, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) + png_chunk("IEND", "");
}

std::string jpeg_claiming(std::uint16_t width, std::uint16_t height) {
  std::string quant(64, '\x01');
  // A segment's length includes its own two bytes but not the marker, here 67, written 00 43. The
  // zero byte (8-bit values, table 0) is built by count because a "\0" literal would append
  // nothing.
  const std::string dqt = "\xFF\xDB" + be(2 + 1 + 64, 2) + std::string(1, '\0') + quant;
  // Baseline, 8 bits, one component (id 1, sampling 1 x 1, table 0).
  const std::string sof = "\xFF\xC0" + be(2 + 6 + 3, 2) + std::string(1, 8) + be(height, 2) + be(width, 2) +
                          std::string{1, 1, 0x11, 0};
  // The component id 1 must match the one in the frame header; 0 to 63 spans all the coefficients.
  const std::string sos = "\xFF\xDA" + be(2 + 1 + 2 + 3, 2) + std::string{1, 1, 0, 0, 63, 0};
  return std::string("\xFF\xD8", 2) + dqt + sof + sos + "\xFF\xD9";
}

std::string gif_claiming(std::uint16_t width, std::uint16_t height) {
  const std::string screen = "GIF89a" + le(width, 2) + le(height, 2) + std::string{0, 0, 0};
  // The 0x80 flag announces a colour table local to the image, here black and white.
  const std::string image = "," + le(0, 2) + le(0, 2) + le(width, 2) + le(height, 2) + std::string(1, '\x80') +
                            std::string{0, 0, 0, '\xFF', '\xFF', '\xFF'};
  // Code size 2, then a zero-length block that ends the image data at once.
  return screen + image + std::string{2, 0} + ";";
}

std::string webp_claiming(std::uint16_t width, std::uint16_t height) {
  // A key frame, version 0, shown, first partition of 0 bytes; the start
  // code; the sizes in 14 bits with no scaling.
  const std::string frame = std::string{0x10, 0, 0} + "\x9d\x01\x2a" + le(width & 0x3FFFu, 2) +
                            le(height & 0x3FFFu, 2) + std::string(8, '\0');
  // The frame is 3 + 3 + 4 + 8 = 18 bytes, an even size, so the chunk needs no padding byte.
  const std::string vp8 = "VP8 " + le(static_cast<std::uint32_t>(frame.size()), 4) + frame;
  // The RIFF size leaves out its own 8-byte header: 4 + 26 = 30 in a 38-byte file.
  return "RIFF" + le(static_cast<std::uint32_t>(4 + vp8.size()), 4) + "WEBP" + vp8;
}

std::string bmp_file(std::int32_t width, std::int32_t height, int bpp, std::uint32_t compression, int colours,
                     std::size_t pixel_bytes) {
  // Pixels start after both headers and the colour table, so 256 colours give 1078.
  const std::uint32_t offset = 14 + 40 + 4 * static_cast<std::uint32_t>(colours);
  const std::uint32_t size = offset + static_cast<std::uint32_t>(pixel_bytes);
  std::string f = "BM" + le(size, 4) + le(0, 4) + le(offset, 4);
  // The casts keep a negative height's two's complement bits, so -2 becomes FE FF FF FF, which
  // marks rows stored top down.
  f += le(40, 4) + le(static_cast<std::uint32_t>(width), 4) + le(static_cast<std::uint32_t>(height), 4) + le(1, 2) +
       le(static_cast<std::uint32_t>(bpp), 2) + le(compression, 4) + le(static_cast<std::uint32_t>(pixel_bytes), 4) +
       le(2835, 4) + le(2835, 4) + le(static_cast<std::uint32_t>(colours), 4) + le(0, 4);
  for (int i = 0; i < colours; ++i) f += std::string{static_cast<char>(i), static_cast<char>(i), static_cast<char>(i), 0};
  // pixel_bytes is not checked against the dimensions, so a caller can cut the pixels short.
  return f + std::string(pixel_bytes, '\x11');
}

}  // namespace swirl::testing
