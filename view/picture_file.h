// Reading the source picture in whatever format it comes: the format told
// by the file's first bytes (never by its name), and any picture but a
// 320 x 200 PNG brought to the screen's size and palette.
#pragma once

#include <optional>
#include <string>

#include "picture.h"
#include "quantize.h"
#include "resample.h"

namespace swirl::view {

// How a picture of another size or format becomes the screen's.
struct Conversion {
  Resize resize = Resize::fit;
  Dither dither = Dither::fs;
  Rgb background;  // the border of a fitted picture, and under transparency
};

// What reading did to the picture, to say so where colours were lost.
struct Converted {
  int colours_before = 0;  // where colours were reduced to a palette, how many there were
};

// Reads the picture at path, or standard input where path is "-", forward
// only. A 320 x 200 PNG comes exactly as read_png reads it. Any other PNG
// and every JPEG, GIF (its first image), WebP and BMP picture is resampled
// to 320 x 200 as conversion says, and its colours become an 8-bit palette
// (palette_picture). On failure returns nullopt with error set to the
// reason.
std::optional<Picture> read_picture_file(const std::string& path, const Conversion& conversion, Converted& converted,
                                         std::string& error);

}  // namespace swirl::view
