// PNG writing through libpng: the picture's own colour type, bit depth,
// palette, transparency and colour information, encoded in memory and put
// in place through the safe replacement of files.
#include <png.h>

#include <csetjmp>
#include <vector>

#include "png_file.h"
#include "png_message.h"
#include "table.h"

namespace swirl::view {

namespace {

void append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  try {
    out->insert(out->end(), data, data + size);
  } catch (...) {
    png_error(png, "out of memory");
  }
}

void flush(png_structp) {}

bool write_into(const Picture& pic, std::vector<std::uint8_t>* out, std::vector<png_bytep>* rows,
                std::vector<png_color>* palette, PngMessage* msg) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, msg, on_error, on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, append, flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width), static_cast<png_uint_32>(pic.height), pic.bit_depth,
               pic.color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette->empty()) png_set_PLTE(png, info, palette->data(), static_cast<int>(palette->size()));
  if (!pic.trns.alpha.empty()) {
    png_set_tRNS(png, info, const_cast<png_bytep>(pic.trns.alpha.data()), static_cast<int>(pic.trns.alpha.size()),
                 nullptr);
  } else if (pic.trns.has_color) {
    png_color_16 color{};
    color.gray = pic.trns.gray;
    color.red = pic.trns.red;
    color.green = pic.trns.green;
    color.blue = pic.trns.blue;
    png_set_tRNS(png, info, nullptr, 0, &color);
  }
  const ColourInfo& c = pic.colour;
  if (c.gamma) png_set_gAMA_fixed(png, info, *c.gamma);
  if (const auto& xy = c.chromaticities) {
    png_set_cHRM_fixed(png, info, xy->at(0), xy->at(1), xy->at(2), xy->at(3), xy->at(4), xy->at(5), xy->at(6),
                       xy->at(7));
  }
  if (c.srgb_intent) png_set_sRGB(png, info, *c.srgb_intent);
  if (!c.icc_profile.empty()) {
    png_set_iCCP(png, info, c.icc_name.c_str(), PNG_COMPRESSION_TYPE_BASE, c.icc_profile.data(),
                 static_cast<png_uint_32>(c.icc_profile.size()));
  }
  if (const auto& b = c.significant_bits) {
    png_color_8 bits{(*b)[0], (*b)[1], (*b)[2], (*b)[3], (*b)[4]};
    png_set_sBIT(png, info, &bits);
  }
  png_write_info(png, info);
  if (pic.bit_depth < 8) png_set_packing(png);
  png_write_image(png, rows->data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_png(const Picture& picture, std::string& error) {
  std::vector<std::uint8_t> out;
  std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(picture.at(0, y));
  }
  std::vector<png_color> palette;
  for (const Rgb& c : picture.palette) palette.push_back({c.r, c.g, c.b});
  PngMessage msg;
  if (!write_into(picture, &out, &rows, &palette, &msg)) {
    error = msg.text[0] != '\0' ? msg.text : "out of memory";
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> write_png_file(const Picture& picture, const std::string& path) {
  std::string error;
  const auto png = encode_png(picture, error);
  if (!png) return path + ": encode: " + error;
  if (auto err = replace_file(path, png->data(), png->size())) return err;
  return std::nullopt;
}

}  // namespace swirl::view
