// make_pixel_roots: writes the source of the table of the pixels' roots'
// last bits: for ax = 0 to 160 and ay = 0 to 100, the correctly rounded
// 64-bit root of ax^2 + ay^2 (the software format's, SoftExt) less its
// double root's 53 bits moved up by 11 places, a whole number from -1024
// to 1025. Run at build time.
//
//   make_pixel_roots OUTPUT.cc
#include <cstdint>
#include <cstdio>
#include <string>

#include "generated_source.h"
#include "numeric/ext64_soft.h"
#include "numeric/whole_to_double.h"
#include "swirl/pixel_roots.h"

namespace {

// The root's significand less the double root's, or 0 for the centre.
int correction(int ax, int ay) {
  if (ax == 0 && ay == 0) return 0;
  int exp2 = 0;
  const std::uint64_t shifted = swirl::double_root_bits(ax, ay, exp2);
  const double s = swirl::small_whole_to_double(ax * ax + ay * ay);
  return static_cast<int>(static_cast<std::int64_t>(swirl::soft_sqrt(s).significand() - shifted));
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
