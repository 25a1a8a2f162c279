// PNG reading through libpng's low-level interface, which keeps a file's
// own sample layout and its colour information. Reading goes forward only
// and stops at the last row, with every chunk's size limited, so that any
// input, however hostile, costs a few MiB of memory and time in proportion
// to the picture's own data. libpng reports errors by longjmp; the
// functions that set the jump point hold no C++ objects of their own (all
// of them live in their callers), so the jump skips no destructor.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "png_chunks.h"
#include "png_file.h"
#include "png_message.h"
#include "table.h"

namespace swirl::view {

namespace {

// Chunks the viewer has no use for are skipped unread, so that none of them
// can take memory or time beyond its length.
constexpr png_byte kSkipped[] = "bKGD\0eXIf\0hIST\0iTXt\0oFFs\0pCAL\0pHYs\0sCAL\0sPLT\0tEXt\0tIME\0zTXt";

void keep_colour_info(png_structp png, png_infop info, ColourInfo& c) {
  png_fixed_point v = 0;
  if (png_get_gAMA_fixed(png, info, &v) != 0) c.gamma = v;
  std::array<png_fixed_point, 8> xy{};
  if (png_get_cHRM_fixed(png, info, &xy[0], &xy[1], &xy[2], &xy[3], &xy[4], &xy[5], &xy[6], &xy[7]) != 0) {
    c.chromaticities.emplace();
    for (std::size_t i = 0; i < xy.size(); ++i) (*c.chromaticities)[i] = xy[i];
  }
  int intent = 0;
  if (png_get_sRGB(png, info, &intent) != 0) c.srgb_intent = intent;
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &length) != 0 && profile != nullptr) {
    c.icc_name = name;
    c.icc_profile.assign(profile, profile + length);
  }
  png_color_8p bits = nullptr;
  if (png_get_sBIT(png, info, &bits) != 0 && bits != nullptr) {
    c.significant_bits = std::array<std::uint8_t, 5>{bits->red, bits->green, bits->blue, bits->gray, bits->alpha};
  }
}

// What reading builds up as libpng hands over the picture, piece by piece.
struct ReadState {
  int width = 0, height = 0;  // the size wanted
  Picture* pic = nullptr;
  bool wrong_size = false;
  bool out_of_memory = false;
  int last_pass = 0;  // the pass, 0 to 6, whose last row completes the picture
  RowProgress rows;   // its last row come, or the rows broken
};

// A warning while reading: about the image data (its zlib stream ended
// before the last row, or failed its checksum), it means the rows can no
// longer come, and reading stops there; any other is benign.
void on_read_warning(png_structp png, png_const_charp message) {
  auto* s = static_cast<ReadState*>(png_get_progressive_ptr(png));
  if (s != nullptr && s->rows.broken[0] == '\0' && std::strstr(message, "IDAT") != nullptr) {
    std::snprintf(s->rows.broken, sizeof s->rows.broken, "%s", message);
  }
}

// The last pass that holds pixels of a width x height picture: pass 6 (the
// odd rows) unless the picture is a single row, and so on down.
int last_pass_of(int width, int height, bool interlaced) {
  if (!interlaced) return 0;
  int last = 0;
  for (int pass = 1; pass < 7; ++pass) {
    if (PNG_PASS_ROWS(static_cast<png_uint_32>(height), pass) != 0 &&
        PNG_PASS_COLS(static_cast<png_uint_32>(width), pass) != 0) {
      last = pass;
    }
  }
  return last;
}

// Keeps the header's facts and sets up the rows; false where the picture has
// the wrong size (checked before any pixel memory is taken) or memory ran out.
bool take_info(png_structp png, png_infop info, ReadState& s) {
  Picture* pic = s.pic;
  pic->width = static_cast<int>(png_get_image_width(png, info));
  pic->height = static_cast<int>(png_get_image_height(png, info));
  if (pic->width != s.width || pic->height != s.height) {
    s.wrong_size = true;
    return false;
  }
  try {
    pic->color_type = png_get_color_type(png, info);
    pic->bit_depth = png_get_bit_depth(png, info);
    png_colorp palette = nullptr;
    int palette_size = 0;
    if (png_get_PLTE(png, info, &palette, &palette_size) != 0) {
      for (int i = 0; i < palette_size; ++i) {
        pic->palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
      }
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
    keep_colour_info(png, info, pic->colour);
    if (pic->bit_depth < 8) png_set_packing(png);  // one index or grey level per byte
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    pic->pixel_bytes = static_cast<int>(row_bytes / static_cast<std::size_t>(s.width));
    pic->pixels.resize(row_bytes * static_cast<std::size_t>(s.height));
  } catch (...) {
    s.out_of_memory = true;
    return false;
  }
  s.last_pass = last_pass_of(s.width, s.height, png_get_interlace_type(png, info) != PNG_INTERLACE_NONE);
  return true;
}

void on_info(png_structp png, png_infop info) {
  auto* s = static_cast<ReadState*>(png_get_progressive_ptr(png));
  if (!take_info(png, info, *s)) png_error(png, s->wrong_size ? "wrong size" : "out of memory");
}

// libpng hands over each row of each pass (nullptr where a pass leaves the
// row as it was); combining them builds the picture.
void on_row(png_structp png, png_bytep row, png_uint_32 y, int pass) {
  auto* s = static_cast<ReadState*>(png_get_progressive_ptr(png));
  if (y >= static_cast<png_uint_32>(s->height)) return;
  png_progressive_combine_row(png, s->pic->at(0, static_cast<int>(y)), row);
  if (pass == s->last_pass && y + 1 == static_cast<png_uint_32>(s->height)) s->rows.done = true;
}

// Reads from file, whose signature has been read already, with libpng's
// progressive reader, fed chunk by chunk until the last row has come. What
// follows (the rest of the compressed data, in that chunk or later ones,
// and every later chunk) is neither read, beyond the piece that held the
// last row, nor inflated: a stream that goes on inflating to gigabytes
// after the rows costs nothing. (libpng's sequential reader inflates the
// whole stream to its end once the last row is read.)
bool read_into(std::FILE* file, ReadState* s, unsigned char (&signature)[8], PngMessage* msg) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, msg, on_error, on_read_warning);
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
  png_set_chunk_malloc_max(png, kChunkLimit);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, static_cast<int>(sizeof kSkipped / 5));
  png_set_progressive_read_fn(png, s, on_info, on_row, nullptr);
  png_process_data(png, info, signature, sizeof signature);
  feed_chunks(png, info, file, s->rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The first pixel of an indexed picture whose index is beyond its palette,
// as the error to report; "" where there is none. Such a pixel has no
// colour, and every writer would fail on it or show something arbitrary.
std::string check_indices(const Picture& pic) {
  if (pic.color_type != PNG_COLOR_TYPE_PALETTE) return "";
  const std::size_t colours = pic.palette.size();
  for (int y = 0; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      const std::uint8_t index = *pic.at(x, y);
      if (index >= colours) {
        return "pixel (column " + std::to_string(x) + ", row " + std::to_string(y) + ") is palette index " +
               std::to_string(index) + "; the palette has " + std::to_string(colours) + " colours";
      }
    }
  }
  return "";
}

}  // namespace

std::optional<Picture> read_png(std::FILE* file, int width, int height, std::string& error) {
  unsigned char signature[8];
  if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    error = std::ferror(file) != 0 ? std::string("cannot read: ") + std::strerror(errno) : "not a PNG file";
    return std::nullopt;
  }
  Picture pic;
  ReadState state;
  state.width = width;
  state.height = height;
  state.pic = &pic;
  PngMessage msg;
  const bool ok = read_into(file, &state, signature, &msg);
  if (state.wrong_size) {
    error = "the picture is " + std::to_string(pic.width) + " x " + std::to_string(pic.height) + ", not " +
            std::to_string(width) + " x " + std::to_string(height);
    return std::nullopt;
  }
  if (!ok) {
    error = msg.text[0] != '\0' && !state.out_of_memory ? std::string("not a readable PNG file: ") + msg.text
                                                        : "out of memory";
    return std::nullopt;
  }
  error = check_indices(pic);
  if (!error.empty()) return std::nullopt;
  return pic;
}

std::optional<Picture> read_png_file(const std::string& path, int width, int height, std::string& error) {
  if (path == "-") return read_png(stdin, width, height, error);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return std::nullopt;
  }
  auto pic = read_png(file, width, height, error);
  std::fclose(file);
  return pic;
}

}  // namespace swirl::view
