// The native side of swirlweb's benchmark: swirl_table for the pairs
// CANG CRAD on the command line, read as swirlgen reads them, computed on
// request so that the native library takes turns with the engines round by
// round. Each line "I N" on standard input computes pair I (from 0) N times
// and answers with the time of the last computation in ms, one line each.
//
//   native_table_time CANG CRAD [CANG CRAD ...]
#include <chrono>
#include <cstdio>
#include <vector>

#include "swirl.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 != 1) {
    std::fprintf(stderr, "usage: native_table_time CANG CRAD [CANG CRAD ...]\n");
    return 2;
  }
  struct Pair {
    double cang = SWIRL_DEFAULT_CANG;
    double crad = SWIRL_DEFAULT_CRAD;
  };
  std::vector<Pair> pairs((argc - 1) / 2);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    swirl_read_param(argv[1 + 2 * i], &pairs[i].cang);
    swirl_read_param(argv[2 + 2 * i], &pairs[i].crad);
  }
  std::vector<uint16_t> table(SWIRL_ENTRIES);
  long index = 0;
  long count = 0;
  while (std::scanf("%ld %ld", &index, &count) == 2) {
    if (index < 0 || index >= static_cast<long>(pairs.size()) || count < 1) {
      std::fprintf(stderr, "native_table_time: no pair %ld or no computation asked\n", index);
      return 2;
    }
    double ms = 0.0;
    for (long k = 0; k < count; ++k) {
      const auto t0 = std::chrono::steady_clock::now();
      swirl_table(pairs[index].cang, pairs[index].crad, table.data(), nullptr);
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    std::printf("%.4f\n", ms);
    std::fflush(stdout);
  }
  return 0;
}
