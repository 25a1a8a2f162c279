// Sine and cosine in double precision of an angle up to 2^20 in size, with
// a stated error bound, for the fast tiers: the angle reduced by pi/2 to
// one within pi/4 and sin_cos_small of that, free of branches and calls so
// that loops over it vectorize.
#pragma once

#include <cstdint>
#include <cstring>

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
//
// The turns are taken on the bits: the sum with 1.5 2^52 holds 2^51 + k in
// its significand, so its two lowest bits are k mod 4. The swap is an
// exclusive or under a mask and each sign flip an exclusive or of the sign
// bit: the same values as choices between them, but single instructions in
// WebAssembly, whose engines make each choice between two vectors three and
// which compared the turns four times (a tenth less time for 400 2000000
// in node).
//
// Its constants, which a caller may pass as a copy of its own (rotation.cc
// says why): 2/pi, 1.5 2^52, P1, P2 and the series'.
struct MediumConstants {
  double two_over_pi;
  double shift;
  double p1;
  double p2;
  sin_cos_series::Coefficients series;
};
constexpr MediumConstants kMediumConstants = {0x1.45f306dc9c883p-1, 0x1.8p52, 0x1.921fb544p0,
                                              0x1.0b4611a626331p-34, sin_cos_series::kCoefficients};

inline void sin_cos_medium(double q, double& sn, double& cs, const MediumConstants& m = kMediumConstants) {
  const double shifted = q * m.two_over_pi + m.shift;
  const double k = shifted - m.shift;
  const double r = (q - k * m.p1) - k * m.p2;
  double s = 0.0;
  double c = 0.0;
  sin_cos_small(r, s, c, m.series);
  std::uint64_t turns = 0;  // k mod 4 in the two lowest bits
  std::memcpy(&turns, &shifted, sizeof turns);
  std::uint64_t sb = 0;
  std::uint64_t cb = 0;
  std::memcpy(&sb, &s, sizeof sb);
  std::memcpy(&cb, &c, sizeof cb);
  // An odd number of turns swaps sine and cosine; the sine is negative for
  // 2 and 3 turns, the cosine for 1 and 2, that is where turns + 1 has bit 1.
  const std::uint64_t swap = (sb ^ cb) & (0 - (turns & 1));
  const std::uint64_t x = (sb ^ swap) ^ (turns & 2) << 62;
  const std::uint64_t y = (cb ^ swap) ^ ((turns + 1) & 2) << 62;
  std::memcpy(&sn, &x, sizeof sn);
  std::memcpy(&cs, &y, sizeof cs);
}

}  // namespace swirl
