// The directions of the picture's pixel offsets: atan2(oy, ox) for every
// whole (ox, oy) with |ox| <= 160 and |oy| <= 100, not both zero, far beyond
// 64 bits and correctly rounded to them. The first quadrant is a table made
// at build time by the wide evaluation (make_directions); the others follow
// from it by symmetry.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "numeric/double_double.h"
#include "numeric/ext64.h"
#include "numeric/whole_to_double.h"

namespace swirl {

// atan2(ay, ax) for ax = 0 to 160 and ay = 0 to 100 as hi + lo, within
// 2^-104 atan2 of the true angle (0 for the centre, which has none).
extern const DoubleDouble kFirstQuadrant[101][161];

// pi - theta for theta from the table, the direction of (-ax, ay).
inline DoubleDouble turned(const DoubleDouble& theta) {
  constexpr double kPi[3] = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, -0x1.f1976b7ed8fbcp-109};
  DoubleDouble d;
  double e = 0.0;
  two_sum(kPi[0], -theta.hi, d.hi, e);
  two_sum(d.hi, e + ((kPi[1] - theta.lo) + kPi[2]), d.hi, d.lo);
  return d;
}

// atan2(oy, ox) as hi + lo within 2^-102 of the true angle: theta, -theta,
// pi - theta or theta - pi for theta from the table (within 2^-103.3), the
// turned ones with pi to 161 bits and three roundings of at most 2^-104,
// 2^-105 and 2^-105: within 0.9 2^-102 (proofs/direction.g). |lo| is at
// most a unit in hi's last place.
inline DoubleDouble direction(double oy, double ox) {
  const DoubleDouble& theta =
      kFirstQuadrant[static_cast<int>(oy < 0 ? -oy : oy)][static_cast<int>(ox < 0 ? -ox : ox)];
  const DoubleDouble d = ox < 0 ? turned(theta) : theta;
  return oy < 0 ? negated(d) : d;
}

// The one rounding of hi + lo to 64 bits (|lo| at most a unit in hi's last
// place), formed on the significands: hi's 53 bits moved up by 11 places,
// and lo in units of the 64-bit last place rounded to a whole number k,
// ties to even as the sum's own (hi's part being even). For hi normal and
// its significand M neither 2^52 nor 2^53 - 1, M 2^11 + k stays within
// [2^63, 2^64) as |k| <= 2^11, so the sum keeps hi's binade; the others
// take the general sum. The same value as Ext(hi) + Ext(lo), with no
// general alignment and renormalisation in the software format.
inline Ext rounded_by_parts(const DoubleDouble& d) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d.hi, sizeof bits);
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // lo 2^(63 - E), E = biased - 1023 the exponent of hi: exact, a power of
  // two, built from its bits (normal for biased from 64 to 2108).
  const std::uint64_t scale_bits = static_cast<std::uint64_t>(2109 - biased) << 52;
  double scale = 0.0;
  std::memcpy(&scale, &scale_bits, sizeof scale);
  const double units = d.lo * scale;
  if (biased < 64 || biased > 2000 || fraction == 0 || fraction == (std::uint64_t{1} << 52) - 1 ||
      !(std::fabs(units) <= 0x1p11)) {
    return Ext(d.hi) + Ext(d.lo);
  }
  const std::int64_t k = small_nearest_whole(units);  // ties to even, through its bits (whole_to_double.h)
  const bool neg = (bits >> 63) != 0;
  const auto k_bits = static_cast<std::uint64_t>(neg ? -k : k);
  const std::uint64_t man = ((fraction | std::uint64_t{1} << 52) << 11) + k_bits;  // wraps for k < 0
  return make_ext(neg, man, biased - 1023 - 63);
}

// The direction correctly rounded to 64 bits, as the mapping's atan2 is:
// the one rounding of hi + lo. That no rounding boundary lies between it
// and the true angle is checked at every one of the 63,999 directions, in
// both forms. The x87 unit adds in one instruction; the software format's
// general sum costs several times rounded_by_parts.
inline Ext rounded_direction(const DoubleDouble& d) {
#ifdef SWIRL_NATIVE_EXT
  return Ext(d.hi) + Ext(d.lo);
#else
  return rounded_by_parts(d);
#endif
}

}  // namespace swirl
