// The picture and the table as the DOS program reads them: indices, 6-bit
// DAC colours, and the three files written into one directory.
#include "dos_picture.h"

#include <png.h>

#ifdef SWIRL_HAVE_GIF
#include "gif_palette.h"
#endif

namespace swirl::view {

namespace {

// The nearest of the DAC's 64 levels to an 8-bit component.
std::uint8_t dac_level(std::uint8_t v) { return static_cast<std::uint8_t>((v * 63 + 127) / 255); }

}  // namespace

std::optional<DosPicture> dos_picture(const Picture& picture, std::string& error) {
  if (picture.width != kWidth || picture.height != kHeight) {
    error = "not 320 x 200";
    return std::nullopt;
  }
  const Picture* indexed = &picture;
  DosPicture out;
#ifdef SWIRL_HAVE_GIF
  GifPicture gif;
  if (picture.color_type != PNG_COLOR_TYPE_PALETTE) {
    gif = gif_indexed(picture, Rgb{}, false);
    indexed = &gif.picture;
    out.colours_before = gif.colours_before;
    out.reduced_by = gif.reduced_by;
  }
#else
  if (picture.color_type != PNG_COLOR_TYPE_PALETTE) {
    error = "not an indexed picture; choosing its 256 colours needs giflib, which swirlview was built without";
    return std::nullopt;
  }
#endif
  // Indexed pictures of fewer bits hold one index a byte here too.
  out.indices = indexed->pixels;
  out.colours = static_cast<int>(indexed->palette.size());
  for (std::size_t i = 0; i < indexed->palette.size() && i < 256; ++i) {
    const Rgb c = indexed->palette[i];
    out.dac[3 * i] = dac_level(c.r);
    out.dac[3 * i + 1] = dac_level(c.g);
    out.dac[3 * i + 2] = dac_level(c.b);
  }
  return out;
}

std::optional<std::string> write_dos_files(const DosPicture& picture, const Table& table, const std::string& dir) {
  if (auto err = replace_file(dir + "/PICTURE.RAW", picture.indices.data(), picture.indices.size())) return err;
  if (auto err = replace_file(dir + "/PICTURE.PAL", picture.dac.data(), picture.dac.size())) return err;
  return write_table_file(table, dir + "/VORL.DAT");
}

}  // namespace swirl::view
