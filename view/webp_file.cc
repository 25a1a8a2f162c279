// WebP decoding: the size is read from the headers first and checked before
// the pixels' memory is taken; libwebp then decodes into that memory.
#include "webp_file.h"

#include <webp/decode.h>

namespace swirl::view {

namespace {

// Returns string literals, so nothing is freed; the default also covers VP8_STATUS_OK, which
// decode_webp never passes.
const char* reason(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "bad data";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "a feature libwebp does not read";
    case VP8_STATUS_SUSPENDED: return "suspended";
    case VP8_STATUS_USER_ABORT: return "aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "the file ends before the picture does";
    default: return "unknown error";
  }
}

}  // namespace

std::optional<Decoded> decode_webp(const std::vector<std::uint8_t>& data, std::string& error) {
  WebPBitstreamFeatures features;
  // Only the headers are parsed, so a file cut off within its pixel data can pass here and fail in
  // the decode below.
  const VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &features);
  if (status != VP8_STATUS_OK) {
    error = std::string("not a readable WebP file: ") + reason(status);
    return std::nullopt;
  }
  // WebPDecodeRGBAInto does not decode animations; testing here gives the user the precise reason.
  if (features.has_animation) {
    error = "an animated WebP file; only still pictures are read";
    return std::nullopt;
  }
  // An empty string means the size is accepted, so error is also left empty on success.
  error = size_error(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height));
  if (!error.empty()) return std::nullopt;
  Decoded out;
  try {
    out = blank_decoded(features.width, features.height);
  } catch (...) {
    error = "out of memory";
    return std::nullopt;
  }
  // Bytes per row at four per pixel: a width of 100 gives 400.
  const int stride = out.width * 4;
  // This call returns no status code, only null on failure, hence the fixed message.
  if (WebPDecodeRGBAInto(data.data(), data.size(), out.rgba.data(), out.rgba.size(), stride) == nullptr) {
    error = "not a readable WebP file: bad data";
    return std::nullopt;
  }
  return out;
}

}  // namespace swirl::view
