// make_directions: writes the source of the table of first-quadrant pixel
// directions, atan2(ay, ax) for ax = 0 to 160 and ay = 0 to 100, each as two
// doubles from the wide evaluation. Run at build time.
//
//   make_directions OUTPUT.cc
#include <cstdio>
#include <string>

#include "generated_source.h"
#include "numeric/correct_round.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_directions OUTPUT.cc\n");
    return 2;
  }
  std::string text =
      "// Made by make_directions from the wide evaluation: atan2(ay, ax) as hi + lo.\n"
      "#include \"swirl/directions.h\"\n\n"
      "namespace swirl {\n\n"
      "const DoubleDouble kFirstQuadrant[101][161] = {\n";
  for (int ay = 0; ay <= 100; ++ay) {
    text += "    {\n";
    for (int ax = 0; ax <= 160; ++ax) {
      double hi = 0.0, lo = 0.0;
      if (ax != 0 || ay != 0) swirl::atan2_double_double(ay, ax, hi, lo);
      char line[96];
      std::snprintf(line, sizeof line, "        {%a, %a},\n", hi, lo);
      text += line;
    }
    text += "    },\n";
  }
  text += "};\n\n}  // namespace swirl\n";
  return write_generated_source("make_directions", argv[1], text);
}
