// Sine and cosine of a small angle in double precision, with a stated error
// bound, for the fast tiers.
#pragma once

namespace swirl {

// sin q and cos q for |q| <= 1 by their Taylor series, through the terms in
// q^17 and q^18; the remainders are below 1e-17 (proofs/sin_cos_small.sollya).
// Horner's rule in z = q^2 over coefficients whose magnitudes sum to at
// most cosh 1 < 1.55, with at most 19 roundings, errs by at most
// 19 * 1.55 eps + 2 eps < 32 eps, the bound the callers take; followed step
// by step, by at most 1.2 eps for sin and 1.35 eps for cos, and for
// |q| <= 0.7854 (sin_cos_medium's rests) by 0.92 eps and 1.21 eps
// (proofs/sin_cos_small.g).
inline void sin_cos_small(double q, double& sn, double& cs) {
  const double z = q * q;
  double ps = 1.0 / 355687428096000.0;  // 1/17!
  ps = ps * z - 1.0 / 1307674368000.0;  // 1/15!
  ps = ps * z + 1.0 / 6227020800.0;     // 1/13!
  ps = ps * z - 1.0 / 39916800.0;       // 1/11!
  ps = ps * z + 1.0 / 362880.0;         // 1/9!
  ps = ps * z - 1.0 / 5040.0;           // 1/7!
  ps = ps * z + 1.0 / 120.0;            // 1/5!
  ps = ps * z - 1.0 / 6.0;              // 1/3!
  sn = q + q * (ps * z);
  double pc = 1.0 / 6402373705728000.0;  // 1/18!
  pc = pc * z - 1.0 / 20922789888000.0;  // 1/16!
  pc = pc * z + 1.0 / 87178291200.0;     // 1/14!
  pc = pc * z - 1.0 / 479001600.0;       // 1/12!
  pc = pc * z + 1.0 / 3628800.0;         // 1/10!
  pc = pc * z - 1.0 / 40320.0;           // 1/8!
  pc = pc * z + 1.0 / 720.0;             // 1/6!
  pc = pc * z - 1.0 / 24.0;              // 1/4!
  pc = pc * z + 0.5;                     // 1/2!
  cs = 1.0 - pc * z;
}

}  // namespace swirl
