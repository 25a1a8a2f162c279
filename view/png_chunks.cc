// The walk over a PNG file's chunks. libpng keeps every chunk it is handed
// whole in a buffer that it grows piece by piece, in time quadratic in the
// chunk's length; so it is handed only the chunks the picture is read from,
// and any other chunk is read past in pieces and dropped, in time linear in
// its length, with no memory.
#include "png_chunks.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace swirl::view {

namespace {

bool is_type(const unsigned char* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// The chunks the picture is read from: the critical ones, and the colour
// information that a moved picture keeps (one iCCP: a profile is inflated
// to be checked, and a second would only cost that again).
bool is_needed(const unsigned char* type, bool iccp_seen) {
  for (const char* name : {"IHDR", "PLTE", "IDAT", "IEND", "tRNS", "gAMA", "cHRM", "sRGB", "sBIT"}) {
    if (is_type(type, name)) return true;
  }
  return is_type(type, "iCCP") && !iccp_seen;
}

bool is_chunk_type(const unsigned char* type) {
  for (int i = 0; i < 4; ++i) {
    const unsigned char c = static_cast<unsigned char>(type[i] & ~0x20);
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

// Reads exactly n bytes, or fails on libpng's error path with the reason.
void read_exact(png_structp png, std::FILE* file, unsigned char* to, std::size_t n) {
  if (std::fread(to, 1, n, file) != n) {
    png_error(png, std::ferror(file) != 0 ? std::strerror(errno) : "the file ends before the picture does");
  }
}

}  // namespace

void feed_chunks(png_structp png, png_infop info, std::FILE* file, const RowProgress& progress) {
  unsigned char buffer[4096];
  bool iccp_seen = false;
  while (!progress.done) {
    unsigned char head[8];  // the chunk's length and type
    read_exact(png, file, head, sizeof head);
    const png_uint_32 length = png_get_uint_32(head);
    const unsigned char* type = head + 4;
    if (length > PNG_UINT_31_MAX) png_error(png, "a chunk's length is out of range");
    if (!is_chunk_type(type)) png_error(png, "invalid chunk type");
    const bool critical = (type[0] & 0x20) == 0;
    const bool idat = is_type(type, "IDAT");
    bool handed = is_needed(type, iccp_seen);
    if (critical && !handed) png_error(png, "unknown critical chunk");
    if (handed && !idat && length > kChunkLimit) {
      if (critical) png_error(png, "chunk data is too large");
      handed = false;  // colour information beyond any real picture's: dropped
    }
    iccp_seen = iccp_seen || (handed && is_type(type, "iCCP"));
    if (handed) png_process_data(png, info, head, sizeof head);
    // The data and the CRC, piece by piece.
    for (png_uint_32 left = length + 4; left > 0 && !progress.done;) {
      const std::size_t n = left < sizeof buffer ? left : sizeof buffer;
      read_exact(png, file, buffer, n);
      left -= static_cast<png_uint_32>(n);
      if (handed) png_process_data(png, info, buffer, n);
      if (!progress.done && progress.broken[0] != '\0') png_error(png, progress.broken);
    }
    if (!progress.done && is_type(type, "IEND")) png_error(png, "the image data ends before the last row");
  }
}

}  // namespace swirl::view
