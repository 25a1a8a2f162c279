// Sine and cosine of a small angle in double precision, with a stated error
// bound, for the fast tiers.
#pragma once

namespace swirl {

namespace sin_cos_series {

// The Taylor series' coefficients with their signs, in Horner's order:
// sin q = q + q z (sin[0] z^7 + ... + sin[7]) through q^17 and
// cos q = 1 - z (cos[0] z^8 + ... + cos[8]) through q^18, z = q^2. Adding
// a negative coefficient rounds as subtracting its size. A caller may pass
// a copy of its own (rotation.cc says why).
struct Coefficients {
  double sin[8];
  double cos[9];
};
constexpr Coefficients kCoefficients = {
    {1.0 / 355687428096000.0, -1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0, 1.0 / 362880.0,
     -1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0},  // 1/17! to 1/3!
    {1.0 / 6402373705728000.0, -1.0 / 20922789888000.0, 1.0 / 87178291200.0, -1.0 / 479001600.0,
     1.0 / 3628800.0, -1.0 / 40320.0, 1.0 / 720.0, -1.0 / 24.0, 0.5},  // 1/18! to 1/2!
};

// The series from coefficient sin_first of the sine's and cos_first of the
// cosine's on.
template <int sin_first, int cos_first>
inline void evaluate(double q, double& sn, double& cs, const Coefficients& k) {
  const double z = q * q;
  double ps = k.sin[sin_first];
  for (int i = sin_first + 1; i < 8; ++i) ps = ps * z + k.sin[i];
  sn = q + q * (ps * z);
  double pc = k.cos[cos_first];
  for (int i = cos_first + 1; i < 9; ++i) pc = pc * z + k.cos[i];
  cs = 1.0 - pc * z;
}

}  // namespace sin_cos_series

// sin q and cos q for |q| <= 1 by their Taylor series, through the terms in
// q^17 and q^18; the remainders are below 1e-17 (proofs/sin_cos_small.sollya).
// Horner's rule in z = q^2 over coefficients whose magnitudes sum to at
// most cosh 1 < 1.55, with at most 19 roundings, errs by at most
// 19 * 1.55 eps + 2 eps < 32 eps, the bound the callers take; followed step
// by step, by at most 1.2 eps for sin and 1.35 eps for cos, and for
// |q| <= 0.7854 (sin_cos_medium's rests) by 0.92 eps and 1.21 eps
// (proofs/sin_cos_small.g).
inline void sin_cos_small(double q, double& sn, double& cs,
                          const sin_cos_series::Coefficients& k = sin_cos_series::kCoefficients) {
  sin_cos_series::evaluate<0, 0>(q, sn, cs, k);
}

// sin q and cos q for |q| <= 1/2, the same series through the terms in q^15
// and q^14 only, whose remainders are below 2.2e-20 and 7.3e-19
// (proofs/sin_cos_half.sollya): within 0.57 eps for sin and 0.7 eps for cos
// (proofs/sin_cos_half.g).
inline void sin_cos_half(double q, double& sn, double& cs,
                         const sin_cos_series::Coefficients& k = sin_cos_series::kCoefficients) {
  sin_cos_series::evaluate<1, 2>(q, sn, cs, k);
}

}  // namespace swirl
