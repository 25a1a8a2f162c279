// The source picture's format by its first bytes, and each format to its
// reader. The first bytes, once read, are handed to the reader again
// through a stream that gives them before the rest of the file, so that
// every reader reads forward only and a pipe will do. WebP and BMP are
// decoded from memory, read whole up to a limit.
#include "picture_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bmp_file.h"
#include "decoded.h"
#include "picture_rgba.h"
#include "png_file.h"
#include "table.h"
#ifdef SWIRL_HAVE_JPEG
#include "jpeg_file.h"
#endif
#ifdef SWIRL_HAVE_GIF
#include "gif_read.h"
#endif
#ifdef SWIRL_HAVE_WEBP
#include "webp_file.h"
#endif

namespace swirl::view {

namespace {

// Enough for every signature, and for a PNG's size in its header.
constexpr std::size_t kHead = 24;

// More than any picture within the size limits takes in these formats
// (4 bytes a pixel uncompressed).
constexpr std::size_t kMaxFileBytes = 80u << 20;

enum class Format { png, jpeg, gif, webp, bmp, unknown };

Format format_of(const unsigned char* h, std::size_t n) {
  if (n >= 8 && std::memcmp(h, "\x89PNG\r\n\x1a\n", 8) == 0) return Format::png;
  if (n >= 3 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF) return Format::jpeg;
  if (n >= 6 && (std::memcmp(h, "GIF87a", 6) == 0 || std::memcmp(h, "GIF89a", 6) == 0)) return Format::gif;
  if (n >= 12 && std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WEBP", 4) == 0) return Format::webp;
  if (n >= 2 && h[0] == 'B' && h[1] == 'M') return Format::bmp;
  return Format::unknown;
}

// The stream that gives head first, then the rest of file.
struct Replay {
  unsigned char head[kHead] = {};
  std::size_t size = 0, pos = 0;
  std::FILE* file = nullptr;
};

ssize_t replay_read(void* cookie, char* buf, std::size_t size) {
  auto* r = static_cast<Replay*>(cookie);
  if (r->pos < r->size) {
    const std::size_t n = std::min(size, r->size - r->pos);
    std::memcpy(buf, r->head + r->pos, n);
    r->pos += n;
    return static_cast<ssize_t>(n);
  }
  const std::size_t n = std::fread(buf, 1, size, r->file);
  return n == 0 && std::ferror(r->file) != 0 ? -1 : static_cast<ssize_t>(n);
}

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

File replay_stream(Replay& r) {
  cookie_io_functions_t io{};
  io.read = replay_read;
  return File(fopencookie(&r, "rb", io));
}

// All of stream, at most kMaxFileBytes.
bool read_whole(std::FILE* stream, std::vector<std::uint8_t>& data, std::string& error) {
  unsigned char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, stream)) > 0;) {
    if (data.size() + n > kMaxFileBytes) {
      error = "more than " + std::to_string(kMaxFileBytes >> 20) + " MiB; larger files are not read";
      return false;
    }
    data.insert(data.end(), buf, buf + n);
  }
  if (std::ferror(stream) != 0) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  return true;
}

std::uint32_t be32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

[[maybe_unused]] std::string unavailable(const char* format, const char* library) {
  return std::string("a ") + format + " file; this program was built without " + library;
}

// The picture decoded to RGBA, of any size within the limits.
std::optional<Decoded> decode(Format format, const Replay& r, std::FILE* stream, std::string& error) {
  switch (format) {
    case Format::png: {
      const std::uint32_t w = be32(r.head + 16), h = be32(r.head + 20);
      error = size_error(w, h);
      if (!error.empty()) return std::nullopt;
      auto pic = read_png(stream, static_cast<int>(w), static_cast<int>(h), error);
      if (!pic) return std::nullopt;
      try {
        return rgba_of(*pic);
      } catch (...) {
        error = "out of memory";
        return std::nullopt;
      }
    }
    case Format::jpeg:
#ifdef SWIRL_HAVE_JPEG
      return read_jpeg(stream, error);
#else
      error = unavailable("JPEG", "libjpeg");
      return std::nullopt;
#endif
    case Format::gif:
#ifdef SWIRL_HAVE_GIF
      return read_gif(stream, error);
#else
      error = unavailable("GIF", "giflib");
      return std::nullopt;
#endif
    case Format::webp:
    case Format::bmp: {
#ifndef SWIRL_HAVE_WEBP
      if (format == Format::webp) {
        error = unavailable("WebP", "libwebp");
        return std::nullopt;
      }
#endif
      std::vector<std::uint8_t> data;
      if (!read_whole(stream, data, error)) return std::nullopt;
#ifdef SWIRL_HAVE_WEBP
      if (format == Format::webp) return decode_webp(data, error);
#endif
      return decode_bmp(data, error);
    }
    case Format::unknown: break;
  }
  error = "not a PNG, JPEG, GIF, WebP or BMP file";
  return std::nullopt;
}

std::optional<Picture> read_picture(std::FILE* file, const Conversion& conversion, Converted& converted,
                                    std::string& error) {
  Replay r;
  r.file = file;
  r.size = std::fread(r.head, 1, kHead, file);
  if (r.size < kHead && std::ferror(file) != 0) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return std::nullopt;
  }
  const Format format = format_of(r.head, r.size);
  const File stream = replay_stream(r);
  if (!stream) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return std::nullopt;
  }
  // A PNG of the screen's size is kept exactly as it is; so is one whose
  // size cannot be read, for libpng to say what is wrong with it.
  const bool sized = r.size == kHead && std::memcmp(r.head + 12, "IHDR", 4) == 0;
  if (format == Format::png && (!sized || (be32(r.head + 16) == kWidth && be32(r.head + 20) == kHeight))) {
    return read_png(stream.get(), kWidth, kHeight, error);
  }
  auto decoded = decode(format, r, stream.get(), error);
  if (!decoded) return std::nullopt;
  try {
    const Resampled screen = resample(*decoded, kWidth, kHeight, conversion.resize, conversion.background);
    decoded.reset();
    return palette_picture(screen.rgb, kWidth, kHeight, screen.border ? &conversion.background : nullptr,
                           conversion.dither, converted.colours_before);
  } catch (...) {
    error = "out of memory";
    return std::nullopt;
  }
}

}  // namespace

std::optional<Picture> read_picture_file(const std::string& path, const Conversion& conversion, Converted& converted,
                                         std::string& error) {
  if (path == "-") return read_picture(stdin, conversion, converted, error);
  const File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return std::nullopt;
  }
  return read_picture(file.get(), conversion, converted, error);
}

}  // namespace swirl::view
