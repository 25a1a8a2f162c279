// The directions of the picture's pixel offsets: atan2(oy, ox) for every
// whole (ox, oy) with |ox| <= 160 and |oy| <= 100, not both zero, far beyond
// 64 bits and correctly rounded to them. The first quadrant is a table made
// at build time by the wide evaluation (make_directions); the others follow
// from it by symmetry.
#pragma once

#include <cstdint>
#include <cstring>

#include "numeric/double_double.h"
#include "numeric/ext64.h"

namespace swirl {

// atan2(ay, ax) for ax = 0 to 160 and ay = 0 to 100 as hi + lo, within
// 2^-104 atan2 of the true angle (0 for the centre, which has none).
extern const DoubleDouble kFirstQuadrant[101][161];

// atan2(oy, ox) as hi + lo within 2^-102 of the true angle: theta, -theta,
// pi - theta or theta - pi for theta from the table (within 2^-103.3), the
// turned ones with pi to 161 bits and three roundings of at most 2^-104,
// 2^-105 and 2^-105: within 0.9 2^-102 (proofs/direction.g). |lo| is at
// most a unit in hi's last place.
inline DoubleDouble direction(double oy, double ox) {
  const DoubleDouble& theta =
      kFirstQuadrant[static_cast<int>(oy < 0 ? -oy : oy)][static_cast<int>(ox < 0 ? -ox : ox)];
  DoubleDouble d = theta;
  if (ox < 0) {
    constexpr double kPi[3] = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, -0x1.f1976b7ed8fbcp-109};
    double e = 0.0;
    two_sum(kPi[0], -theta.hi, d.hi, e);
    two_sum(d.hi, e + ((kPi[1] - theta.lo) + kPi[2]), d.hi, d.lo);
  }
  return oy < 0 ? negated(d) : d;
}

// hi + lo rounded to 64 bits, nearest even, for |hi| from 2^-900 to 2^900
// (or 0, the direction straight right, left to the general sum) and |lo|
// at most a unit in hi's last place, as the software back end's sum gives it
// but from the doubles' bits: with |hi| = M 2^e (M of 53 bits) and
// L = +-lo 2^(11 - e) (exact, |L| <= 2^11, the sign making it toward |hi|),
// |hi + lo| = (M 2^11 + L) 2^(e - 11), whose rounding is M 2^11 + n for
// n = L rounded to a whole number, ties to even (L + 1.5 2^52 - 1.5 2^52,
// exact for |L| below 2^51): M 2^11 is even, so the sum's tie goes as n's.
// Two sums leave the binade of hi: one of 2^64 (M = 2^53 - 1, n = 2^11),
// and, where hi is a power of two and L negative, one below 2^63, whose
// last place is half as large, where 2L is rounded instead.
inline SoftExt soft_rounded_direction(const DoubleDouble& d) {
  if (d.hi == 0.0) return SoftExt(d.hi) + SoftExt(d.lo);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d.hi, sizeof bits);
  const bool neg = bits >> 63 != 0;
  const int e = static_cast<int>(bits >> 52 & 0x7FF) - 1075;
  const std::uint64_t big_m = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  const double toward = neg ? -d.lo : d.lo;
  const auto whole = [](double v) { return (v + 0x1.8p52) - 0x1.8p52; };
  const auto times_power_of_two = [](double v, int k) {  // v 2^k, exact: 2^k is a normal double here
    const std::uint64_t p = static_cast<std::uint64_t>(k + 1023) << 52;
    double scale = 0.0;
    std::memcpy(&scale, &p, sizeof scale);
    return v * scale;
  };
  if (big_m == std::uint64_t{1} << 52 && toward < 0.0) {
    const auto n = static_cast<std::int64_t>(whole(times_power_of_two(toward, 12 - e)));  // in [-2^12, 0]
    if (n == 0) return SoftExt::make(neg, big_m, e);
    return SoftExt::make(neg, 0 - static_cast<std::uint64_t>(-n), e - 12);  // 2^64 + n
  }
  const auto n = static_cast<std::int64_t>(whole(times_power_of_two(toward, 11 - e)));  // in [-2^11, 2^11]
  const std::uint64_t man = (big_m << 11) + static_cast<std::uint64_t>(n);
  if (man < big_m << 11 && n > 0) return SoftExt::make(neg, 1, e + 53);  // 2^64 2^(e - 11)
  return SoftExt::make(neg, man, e - 11);
}

// The direction correctly rounded to 64 bits, as the mapping's atan2 is:
// the one rounding of hi + lo. That no rounding boundary lies between it
// and the true angle is checked at every one of the 63,999 directions.
// The software back end takes it from the doubles' bits above, at a
// fraction of its general sum's work; the x87 unit adds them in one
// instruction.
inline Ext rounded_direction(const DoubleDouble& d) {
#ifdef SWIRL_NATIVE_EXT
  return Ext(d.hi) + Ext(d.lo);
#else
  return soft_rounded_direction(d);
#endif
}

}  // namespace swirl
