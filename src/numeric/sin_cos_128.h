// sin and cos of a double in 128-bit fixed point with a proven error bound,
// rounded to the 64-bit significand wherever that bound decides the
// rounding: the quick way to the correctly rounded values for angles of any
// size, ahead of the wide evaluation (correct_round.h).
#pragma once

#include "numeric/ext64.h"

namespace swirl {

// sin a and cos a of one finite double in fixed point; each rounded on
// request, correctly to 64 bits (nearest even) where that is decided. A value
// not decided lies too close to a rounding midpoint for the bound (2^-122), or
// is too small for 126 fixed bits (next to the multiples of pi/2), and must
// come from the wide evaluation.
class SinCos64 {
 public:
  SinCos64() = default;  // of 0
  explicit SinCos64(double a);

  bool sin(Ext& out) const;
  bool cos(Ext& out) const;

 private:
  using Value = i128;  // a value in units of 2^-126

  double a_ = 0.0;
  bool tiny_ = true;  // |a| < 2^-34: sin a rounds to a, cos a to 1
  Value sin_ = 0;
  Value cos_ = 0;
};

}  // namespace swirl
