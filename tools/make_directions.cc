// make_directions: writes the source of the table of first-quadrant pixel
// directions, atan2(ay, ax) for ax = 0 to 160 and ay = 0 to 100, each as two
// doubles from the wide evaluation. Run at build time.
//
//   make_directions OUTPUT.cc
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "numeric/correct_round.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_directions OUTPUT.cc\n");
    return 2;
  }
  // Written beside the output and renamed over it, so that an interrupted
  // build never leaves a partial table that looks up to date; in binary
  // mode, so that the bytes are the same on every system.
  const std::string tmp = std::string(argv[1]) + ".tmp";
  std::FILE* out = std::fopen(tmp.c_str(), "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "make_directions: %s: open: %s\n", tmp.c_str(), std::strerror(errno));
    return 1;
  }
  std::fprintf(out,
               "// Made by make_directions from the wide evaluation: atan2(ay, ax) as hi + lo.\n"
               "#include \"swirl/directions.h\"\n\n"
               "namespace swirl {\n\n"
               "const DoubleDouble kFirstQuadrant[101][161] = {\n");
  for (int ay = 0; ay <= 100; ++ay) {
    std::fprintf(out, "    {\n");
    for (int ax = 0; ax <= 160; ++ax) {
      double hi = 0.0, lo = 0.0;
      if (ax != 0 || ay != 0) swirl::atan2_double_double(ay, ax, hi, lo);
      std::fprintf(out, "        {%a, %a},\n", hi, lo);
    }
    std::fprintf(out, "    },\n");
  }
  std::fprintf(out, "};\n\n}  // namespace swirl\n");
  const bool failed = std::ferror(out) != 0;
  if (std::fclose(out) != 0 || failed) {
    std::fprintf(stderr, "make_directions: %s: write: %s\n", tmp.c_str(), std::strerror(errno));
    return 1;
  }
  // Windows' rename does not replace a file: an earlier output goes first.
  if (std::rename(tmp.c_str(), argv[1]) != 0 && (std::remove(argv[1]) != 0 || std::rename(tmp.c_str(), argv[1]) != 0)) {
    std::fprintf(stderr, "make_directions: %s: rename: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  return 0;
}
