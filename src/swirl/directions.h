// The directions of the picture's pixel offsets: atan2(oy, ox) for every
// whole (ox, oy) with |ox| <= 160 and |oy| <= 100, not both zero, far beyond
// 64 bits and correctly rounded to them. The first quadrant is a table made
// at build time by the wide evaluation (make_directions); the others follow
// from it by symmetry.
#pragma once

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

// The direction correctly rounded to 64 bits, as the mapping's atan2 is:
// the one rounding of hi + lo. That no rounding boundary lies between it
// and the true angle is checked at every one of the 63,999 directions.
inline Ext rounded_direction(const DoubleDouble& d) { return Ext(d.hi) + Ext(d.lo); }

}  // namespace swirl
