// The obvious port a user would write (naive_table.h), as a whole run: the
// table in memory, its progress shown, and one write. A baseline for timing
// only; it checks nothing.
#include <cstdint>
#include <cstdio>

#include "naive_table.h"

int main(int argc, char** argv) {
  double cang = 400.0, crad = 1.5;
  if (argc == 3) {
    std::sscanf(argv[1], "%lf", &cang);
    std::sscanf(argv[2], "%lf", &crad);
  }
  static std::uint16_t table[64000];
  naive_table(cang, crad, table, [](int plane, int y) { std::printf(" p(%d):%d%%...\t   \r", plane, y / 2); });
  static unsigned char out[128000];
  for (int i = 0; i < 64000; ++i) {
    out[2 * i] = static_cast<unsigned char>(table[i] & 0xFF);
    out[2 * i + 1] = static_cast<unsigned char>(table[i] >> 8);
  }
  std::FILE* f = std::fopen("vorl.dat", "wb");
  if (!f) return 1;
  std::fwrite(out, 1, sizeof out, f);
  return std::fclose(f) != 0;
}
