// Wide fixed-point numbers for the correctly rounded functions: 384-bit two's
// complement integers read as multiples of 2^-320, so a value below 2^63 in
// size carries 320 bits after the point. Every product and quotient is cut
// off below its last place (an error under 2^-320 each); the functions that
// use them carry an error bound of 2^-300, far more than those cuts add up
// to, and far less than any of their results needs to round correctly.
#pragma once

#include <array>
#include <cstdint>

#include "ext64.h"

namespace swirl {

class Wide {
 public:
  static constexpr int kLimbs = 6;
  static constexpr int kFraction = 320;
  using Limbs = std::array<std::uint64_t, kLimbs>;  // least significant first

  constexpr Wide() = default;
  // d exactly; d must be a multiple of 2^-320 below 2^62 in size.
  static Wide from_double(double d);
  // limbs as the two's complement bits of the value times 2^320.
  static Wide from_limbs(const Limbs& limbs);
  // 2^-k, for 0 <= k <= 320.
  static Wide power_of_two(int k);

  bool negative() const { return (limb_[kLimbs - 1] >> 63) != 0; }
  bool is_zero() const;

  Wide operator+(const Wide& b) const;
  Wide operator-(const Wide& b) const;
  Wide operator-() const;
  Wide operator*(const Wide& b) const;  // magnitudes multiplied, cut below 2^-320
  Wide times(std::uint64_t k) const;    // exact while the product fits
  Wide over(std::uint64_t k) const;     // magnitude divided, cut below 2^-320; k > 0

  // The value rounded to 64 significant bits, nearest even, provided that
  // every value within err of it rounds alike (err >= 0); false otherwise.
  // The value must be at least 2^-256 in size.
  bool round(const Wide& err, Ext& out) const;

 private:
  Limbs magnitude() const;
  Limbs limb_{};
};

}  // namespace swirl
