// Error-free transformations of doubles: a sum or product as the rounded
// result and the exact remainder, so that a value can be carried as an
// unevaluated sum hi + lo of two doubles (about 106 bits). They need
// round-to-nearest and no fused multiply-adds (the build forbids them),
// and hold while nothing overflows; where a remainder underflows, what it
// loses is below 2^-1000.
#pragma once

#include <cmath>

#include "numeric/binary64.h"

namespace swirl {

struct DoubleDouble {
  double hi = 0.0;
  double lo = 0.0;
};

inline DoubleDouble negated(const DoubleDouble& a) { return {-a.hi, -a.lo}; }

// s + e = a + b exactly, s = fl(a + b) (Knuth's two-sum).
inline void two_sum(double a, double b, double& s, double& e) {
  s = a + b;
  const double bb = s - a;
  e = (a - (s - bb)) + (b - bb);
}

// p + e = a b exactly, p = fl(a b): by Dekker's product, with Veltkamp's
// splitting into halves of 26 and 27 bits whose products are exact; or,
// with kFused, by one fused multiply-add where the machine has one. Both
// give the same p and e.
template <bool kFused = false>
inline void two_product(double a, double b, double& p, double& e) {
  p = a * b;
  if constexpr (kFused) {
    e = std::fma(a, b, -p);
  } else {
    constexpr double kSplit = 134217729.0;  // 2^27 + 1
    const double ca = kSplit * a;
    const double a_hi = ca - (ca - a);
    const double a_lo = a - a_hi;
    const double cb = kSplit * b;
    const double b_hi = cb - (cb - b);
    const double b_lo = b - b_hi;
    e = ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
  }
}

}  // namespace swirl
