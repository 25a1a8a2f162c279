// The square root of a pixel's sum of squares s = ox^2 + oy^2, correctly
// rounded to 64 bits as the mapping's root is, for the software format.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "numeric/double_double.h"
#include "numeric/ext64.h"

namespace swirl {

// sqrt(s) for whole s from 0 to 160^2 + 100^2, rounded to 64 bits: r, the
// double root, and the exact residual rho = s - r^2 (Dekker's product; s -
// p is exact by Sterbenz's lemma, and so is the rest, rho having at most 53
// bits), then sqrt(s) = r + rho / (r + sqrt(s)), of which rho / 2r in units
// of the 64-bit last place of r is rounded to a whole number k (|k| at most
// 2^10) and added to r's significand moved up by 11 places. Where s is not
// a square, sqrt(s) lies further from a rounding boundary than the
// estimate errs; that, and that r's binade is kept, is checked against
// MPFR at every s of the range.
inline Ext pixel_root(double s) {
  const double r = std::sqrt(s);
  double p = 0.0, pe = 0.0;
  two_product(r, r, p, pe);
  const double rho = (s - p) - pe;
  if (rho == 0.0) return Ext(r);  // a square (0 among them): r is the root
  std::uint64_t bits = 0;
  std::memcpy(&bits, &r, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);  // r >= 1: positive and normal
  // 2^(63 - E), E = biased - 1023 the exponent of r, built from its bits.
  const std::uint64_t scale_bits = static_cast<std::uint64_t>(2109 - biased) << 52;
  double scale = 0.0;
  std::memcpy(&scale, &scale_bits, sizeof scale);
  const double units = rho / (2.0 * r) * scale;
  const double k = (units + 0x1.8p52) - 0x1.8p52;  // the whole number nearest
  const std::uint64_t man = ((bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52) << 11;
  return make_ext(false, man + static_cast<std::uint64_t>(static_cast<std::int64_t>(k)), biased - 1023 - 63);
}

}  // namespace swirl
