// The correctly rounded 64-bit root of a pixel's ax^2 + ay^2, as the
// mapping's radius takes it: the double root's 53 bits moved up by 11
// places plus its last bits from a table made at build time by the
// software root (make_pixel_roots). In WebAssembly and on the machines
// whose Ext is the software format, the root's own steps after the double
// root (its residual, a division and an exact test) are one long chain a
// pair of distances; the x87 unit's root is one instruction and is kept.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "numeric/ext64.h"
#include "numeric/whole_to_double.h"

namespace swirl {

// The root's significand less the double root's, from -1024 to 1025.
extern const std::int16_t kRootBits[101][161];

// The double root of s = ax^2 + ay^2 > 0 with its 53 bits moved up by 11
// places: the 64-bit root's significand but for its last bits, the root
// being that times 2^exp2. The table holds what the 64-bit root adds.
inline std::uint64_t double_root_bits(int ax, int ay, int& exp2) {
  const double r = std::sqrt(small_whole_to_double(ax * ax + ay * ay));  // through its bits (whole_to_double.h)
  std::uint64_t bits = 0;
  std::memcpy(&bits, &r, sizeof bits);
  exp2 = static_cast<int>(bits >> 52) - 1023 - 63;
  return ((bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52) << 11;
}

// The root of s = ax^2 + ay^2 > 0 from the table: its significand in
// [2^63, 2^64), the root being that times 2^exp2.
inline std::uint64_t table_root(int ax, int ay, int& exp2) {
  const auto last = static_cast<std::uint64_t>(static_cast<std::int64_t>(kRootBits[ay][ax]));
  return double_root_bits(ax, ay, exp2) + last;  // wraps for a negative correction
}

// sqrt_ext(ax^2 + ay^2) for 0 <= ax <= 160 and 0 <= ay <= 100.
inline Ext pixel_root(int ax, int ay) {
#ifdef SWIRL_NATIVE_EXT
  return sqrt_ext(ax * ax + ay * ay);
#else
  if (ax == 0 && ay == 0) return Ext(0.0);
  int exp2 = 0;
  const std::uint64_t man = table_root(ax, ay, exp2);
  return make_ext(false, man, exp2);
#endif
}

}  // namespace swirl
