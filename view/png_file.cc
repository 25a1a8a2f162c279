// PNG reading and writing through libpng's low-level interface, which keeps
// a file's own sample layout. libpng reports errors by longjmp; the
// functions that set the jump point hold no C++ objects of their own (all
// of them live in their callers), so the jump skips no destructor.
#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace swirl::view {

namespace {

// What libpng said last; the error callback records it and jumps.
struct PngMessage {
  char text[256] = "";
};

void on_error(png_structp png, png_const_charp message) {
  auto* m = static_cast<PngMessage*>(png_get_error_ptr(png));
  std::snprintf(m->text, sizeof m->text, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}  // benign by definition; the picture is still read

bool read_into(std::FILE* file, int width, int height, Picture* pic, std::vector<png_bytep>* rows, PngMessage* msg,
               bool* wrong_size) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, msg, on_error, on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  pic->width = static_cast<int>(png_get_image_width(png, info));
  pic->height = static_cast<int>(png_get_image_height(png, info));
  if (pic->width != width || pic->height != height) {
    *wrong_size = true;  // checked before any pixel memory is taken
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  pic->color_type = png_get_color_type(png, info);
  pic->bit_depth = png_get_bit_depth(png, info);
  png_colorp palette = nullptr;
  int palette_size = 0;
  if (png_get_PLTE(png, info, &palette, &palette_size) != 0) {
    for (int i = 0; i < palette_size; ++i) pic->palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
  }
  png_bytep alpha = nullptr;
  int alpha_count = 0;
  png_color_16p color = nullptr;
  if (png_get_tRNS(png, info, &alpha, &alpha_count, &color) != 0) {
    if (pic->color_type == PNG_COLOR_TYPE_PALETTE) {
      pic->trns.alpha.assign(alpha, alpha + alpha_count);
    } else if (color != nullptr) {
      pic->trns.has_color = true;
      pic->trns.gray = color->gray;
      pic->trns.red = color->red;
      pic->trns.green = color->green;
      pic->trns.blue = color->blue;
    }
  }
  if (pic->bit_depth < 8) png_set_packing(png);  // one index or grey level per byte
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  pic->pixel_bytes = static_cast<int>(row_bytes / static_cast<std::size_t>(width));
  pic->pixels.resize(row_bytes * static_cast<std::size_t>(height));
  rows->resize(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) (*rows)[static_cast<std::size_t>(y)] = pic->at(0, y);
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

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
  png_write_info(png, info);
  if (pic.bit_depth < 8) png_set_packing(png);
  png_write_image(png, rows->data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<Picture> read_png(const std::string& path, int width, int height, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return std::nullopt;
  }
  unsigned char signature[8];
  if (std::fread(signature, 1, sizeof signature, file) != sizeof signature || png_sig_cmp(signature, 0, 8) != 0) {
    const bool failed = std::ferror(file) != 0;
    error = failed ? std::string("cannot read: ") + std::strerror(errno) : "not a PNG file";
    std::fclose(file);
    return std::nullopt;
  }
  std::rewind(file);
  Picture pic;
  std::vector<png_bytep> rows;
  PngMessage msg;
  bool wrong_size = false;
  const bool ok = read_into(file, width, height, &pic, &rows, &msg, &wrong_size);
  std::fclose(file);
  if (wrong_size) {
    error = "the picture is " + std::to_string(pic.width) + " x " + std::to_string(pic.height) + ", not " +
            std::to_string(width) + " x " + std::to_string(height);
    return std::nullopt;
  }
  if (!ok) {
    error = msg.text[0] != '\0' ? std::string("not a readable PNG file: ") + msg.text : "out of memory";
    return std::nullopt;
  }
  return pic;
}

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

}  // namespace swirl::view
