// A PNG file's pixels as 8-bit RGB, as libpng's own simplified reader gives
// them: what a viewer would show, for comparing pictures of any format.
#pragma once

#include <string>
#include <vector>

namespace swirl::testing {

struct Rgb8 {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;  // rows top to bottom, three bytes a pixel
};

// The picture at path; empty (width 0) where it cannot be read.
Rgb8 read_rgb(const std::string& path);

// Where two pictures first differ ("pixel X, Y", or their sizes), or "".
std::string first_difference(const Rgb8& a, const Rgb8& b);

}  // namespace swirl::testing
