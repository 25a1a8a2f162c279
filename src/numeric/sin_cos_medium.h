// Sine and cosine in double precision of an angle up to 2^20 in size, with
// a stated error bound, for the fast tiers: the angle reduced by pi/2 to
// one within pi/4 and sin_cos_small of that, free of branches and calls so
// that loops over it vectorize.
#pragma once

#include <cmath>

#include "numeric/sin_cos_small.h"

namespace swirl {

// The largest |q| that sin_cos_medium takes.
constexpr double kMediumAngle = 0x1p20;

// sin q and cos q for |q| <= kMediumAngle, each within 1.43 eps (eps =
// 2^-53) for sin and 1.72 eps for cos (proofs/sin_cos_medium.g).
//
// k is the integer nearest q 2/pi, by the sum with 1.5 2^52 (exact for
// |q 2/pi| < 2^51); r = q - k pi/2 with pi/2 in two parts P1 + P2, the
// rest below 2^-87: P1 has 31 significant bits, so k P1 and q - k P1 are
// exact for |k| below 2^22, and k P2 is below 2^-13 in size, its rounding
// and k times the rest far below eps. So r is within half a unit of its
// last place, 0.5001 eps, of the true q - k pi/2, and within 0.7854 of 0,
// where sin_cos_small is within 0.92 eps and 1.21 eps
// (proofs/sin_cos_small.g). Then sin q and cos q are sin r and cos r
// turned by k quarter turns, swapped and their signs flipped, exactly.
inline void sin_cos_medium(double q, double& sn, double& cs) {
  constexpr double kTwoOverPiDouble = 0x1.45f306dc9c883p-1;
  constexpr double kShift = 0x1.8p52;
  constexpr double kP1 = 0x1.921fb544p0;
  constexpr double kP2 = 0x1.0b4611a626331p-34;
  const double k = (q * kTwoOverPiDouble + kShift) - kShift;
  const double r = (q - k * kP1) - k * kP2;
  double s = 0.0;
  double c = 0.0;
  sin_cos_small(r, s, c);
  // The quarter turns k mod 4, exact for a whole |k| < 2^51.
  const double turns = k - 4.0 * std::floor(k * 0.25);
  const bool odd = turns == 1.0 || turns == 3.0;
  const double x = odd ? c : s;
  const double y = odd ? s : c;
  sn = turns >= 2.0 ? -x : x;
  cs = turns == 1.0 || turns == 2.0 ? -y : y;
}

}  // namespace swirl
