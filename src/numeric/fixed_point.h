// The unsigned fixed point of the quick and 128-bit evaluations of sin and
// cos: a value in [0, 4) as a whole multiple of U = 2^-P in a word of W bits,
// P = W - 2 (W = 64: sin_cos_quick.h; W = 128: sin_cos_128.cc). Their
// product, the coefficients of their series and the series itself, written
// once for both widths.
#pragma once

#include <cstdint>

#include "numeric/int128.h"

namespace swirl::fixed_point {

// The whole product a b of two words, as its high and low words.
inline void full_product(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo) {
  wide_product(a, b, hi, lo);
}

inline void full_product(u128 a, u128 b, u128& hi, u128& lo) {
  const auto a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
  const auto b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
  const u128 p00 = u128{a0} * b0, p01 = u128{a0} * b1, p10 = u128{a1} * b0, p11 = u128{a1} * b1;
  const u128 mid = (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
  hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
  lo = u128{static_cast<std::uint64_t>(mid)} << 64 | static_cast<std::uint64_t>(p00);
}

// The point P of a word of F, and 1 in units of U.
template <class F>
inline constexpr int kPoint = 8 * static_cast<int>(sizeof(F)) - 2;

template <class F>
inline constexpr F kOne = F{1} << kPoint<F>;

// floor(a b 2^-P): the product cut off below the last unit, an error in
// [0, 1) U; a b below 4 (so the result fits its word).
template <class F>
inline F mul(F a, F b) {
  F hi{}, lo{};
  full_product(a, b, hi, lo);
  return hi << 2 | lo >> kPoint<F>;
}

// floor(2^P / n!), at most one unit low.
template <class F>
constexpr F inverse_factorial(int n) {
  F f = 1;
  for (int i = 2; i <= n; ++i) f *= static_cast<F>(i);
  return kOne<F> / f;
}

// floor(2^P / n!) - z (floor(2^P / (n + 2)!) - z (... floor(2^P / last!))),
// every product by mul, the coefficients constants of the code.
template <class F, int kN, int kLast>
inline F horner(F z) {
  constexpr F kCoefficient = inverse_factorial<F>(kN);
  if constexpr (kN >= kLast) {
    return kCoefficient;
  } else {
    return kCoefficient - mul(z, horner<F, kN + 2, kLast>(z));
  }
}

// cos d and sin d by Horner's rule in z = d^2:
//   cos d = 1 - z (1/2! - z (1/4! - ... - z / kLast!)),
//   sin d = d - d (z (1/3! - z (1/5! - ... - z / (kLast + 1)!))),
// kLast even.
template <class F, int kLast>
inline void series(F d, F& cos_d, F& sin_d) {
  static_assert(kLast % 2 == 0 && kLast >= 2, "the series run through an even power");
  const F z = mul(d, d);
  cos_d = kOne<F> - mul(z, horner<F, 2, kLast>(z));
  sin_d = d - mul(d, mul(z, horner<F, 3, kLast + 1>(z)));
}

}  // namespace swirl::fixed_point
