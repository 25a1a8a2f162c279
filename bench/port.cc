// The obvious port a user would write: plain double, the C library's sqrt,
// atan2, sin and cos, the whole table in memory and one write. A baseline
// for timing only; it checks nothing.
#include <cmath>
#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
  double cang = 400.0, crad = 1.5;
  if (argc == 3) {
    std::sscanf(argv[1], "%lf", &cang);
    std::sscanf(argv[2], "%lf", &crad);
  }
  static unsigned char out[128000];
  std::size_t n = 0;
  double ang = 0.0;
  for (int plane = 0; plane < 4; ++plane) {
    for (int y = 0; y < 200; ++y) {
      if (y % 16 == 0) std::printf(" p(%d):%d%%...\t   \r", plane, y / 2);
      for (int x = plane; x < 320; x += 4) {
        const double ox = x - 160.0, oy = y - 100.0;
        const double rad = std::sqrt(ox * ox + oy * oy) + crad;
        if (ox != 0 || oy != 0) ang = std::atan2(oy, ox) + rad / cang;
        const int nx = static_cast<int>(std::cos(ang) * rad + 160.0);
        const int ny = static_cast<int>(std::sin(ang) * rad + 100.0);
        const std::uint16_t noff =
            nx < 0 || nx > 319 || ny < 0 || ny > 199 ? 64000 : static_cast<std::uint16_t>(nx + 320 * ny);
        out[n++] = static_cast<unsigned char>(noff & 0xFF);
        out[n++] = static_cast<unsigned char>(noff >> 8);
      }
    }
  }
  std::FILE* f = std::fopen("vorl.dat", "wb");
  if (!f) return 1;
  std::fwrite(out, 1, n, f);
  return std::fclose(f) != 0;
}
