// The obvious port a user would write, as a table in memory: plain double,
// the C library's sqrt, atan2, sin and cos, no exactness. The baseline of
// bench/port.cc (a whole run) and of bench/ratio_bench.cc (the computation
// alone); for timing only, it checks nothing.
#pragma once

#include <cmath>
#include <cstdint>

// Fills out's 64,000 entries plane by plane, calling progress(plane, y)
// every 16 rows where it is given, as the port shows its progress.
inline void naive_table(double cang, double crad, std::uint16_t* out, void (*progress)(int plane, int y) = nullptr) {
  std::uint16_t* entry = out;
  double ang = 0.0;
  for (int plane = 0; plane < 4; ++plane) {
    for (int y = 0; y < 200; ++y) {
      if (progress != nullptr && y % 16 == 0) progress(plane, y);
      for (int x = plane; x < 320; x += 4) {
        const double ox = x - 160.0, oy = y - 100.0;
        const double rad = std::sqrt(ox * ox + oy * oy) + crad;
        if (ox != 0 || oy != 0) ang = std::atan2(oy, ox) + rad / cang;
        // Tested in double before the conversion, which would be undefined
        // for the huge (or NaN) coordinates of a huge crad.
        const double fx = std::cos(ang) * rad + 160.0, fy = std::sin(ang) * rad + 100.0;
        const bool on = fx > -1.0 && fx < 320.0 && fy > -1.0 && fy < 200.0;
        *entry++ = on ? static_cast<std::uint16_t>(static_cast<int>(fx) + 320 * static_cast<int>(fy)) : std::uint16_t{64000};
      }
    }
  }
}
