// make_pixel_roots: writes the source of the table of the pixels' roots'
// last bits: for ax = 0 to 160 and ay = 0 to 100, the correctly rounded
// 64-bit root of ax^2 + ay^2 (the software format's, SoftExt) less its
// double root's 53 bits moved up by 11 places, a whole number from -1024
// to 1025. Run at build time.
//
//   make_pixel_roots OUTPUT.cc
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "generated_source.h"
#include "numeric/ext64_soft.h"
#include "numeric/whole_to_double.h"

namespace {

// The root's significand less the double root's, or 0 for the centre.
int correction(int ax, int ay) {
  const double s = swirl::small_whole_to_double(ax * ax + ay * ay);
  if (s == 0.0) return 0;
  const double r = std::sqrt(s);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &r, sizeof bits);
  const std::uint64_t ri = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  return static_cast<int>(static_cast<std::int64_t>(swirl::soft_sqrt(s).significand() - (ri << 11)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pixel_roots OUTPUT.cc\n");
    return 2;
  }
  std::string text =
      "// Made by make_pixel_roots from the software root: the 64-bit root's last bits.\n"
      "#include \"swirl/pixel_roots.h\"\n\n"
      "namespace swirl {\n\n"
      "const std::int16_t kRootBits[101][161] = {\n";
  for (int ay = 0; ay <= 100; ++ay) {
    text += "    {";
    for (int ax = 0; ax <= 160; ++ax) text += (ax % 16 == 0 ? "\n        " : " ") + std::to_string(correction(ax, ay)) + ",";
    text += "\n    },\n";
  }
  text += "};\n\n}  // namespace swirl\n";
  return write_generated_source("make_pixel_roots", argv[1], text);
}
