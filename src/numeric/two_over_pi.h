// The binary digits of 2/pi, and the reduction of an angle of any size to
// its quarter turns by them (Payne and Hanek's method): a multiple of 2/pi
// needs only the digits from just before its own exponent on. Every
// evaluation that reduces an angle does it here.
#pragma once

#include <cstdint>

#include "numeric/ext64_soft.h"  // u128

namespace swirl {

// 2/pi = 0.a2f9836e4e44... in hexadecimal: bits 1 to 1536 after the
// point, most significant first. 2/pi times the largest double needs bits
// up to about 1472.
inline constexpr int kTwoOverPiLimbs = 24;
inline constexpr std::uint64_t kTwoOverPi[kTwoOverPiLimbs] = {
    0xa2f9836e4e441529, 0xfc2757d1f534ddc0, 0xdb6295993c439041, 0xfe5163abdebbc561, 0xb7246e3a424dd2e0,
    0x06492eea09d1921c, 0xfe1deb1cb129a73e, 0xe88235f52ebb4484, 0xe99c7026b45f7e41, 0x3991d639835339f4,
    0x9c845f8bbdf9283b, 0x1ff897ffde05980f, 0xef2f118b5a0a6d1f, 0x6d367ecf27cb09b7, 0x4f463f669e5fea2d,
    0x7527bac7ebe5f17b, 0x3d0739f78a5292ea, 0x6bfb5fb11f8d5d08, 0x56033046fc7b6bab, 0xf0cfbc209af4361d,
    0xa9e391615ee61b08, 0x6599855f14a06840, 0x8dffd8804d732731, 0x06061556ca73a8c9,
};

// The bits i to i + 63 of 2/pi after the point, as an integer with bit
// i + 63 last; bits before the point (i < 1) are zero.
constexpr std::uint64_t two_over_pi_bits(int i) {
  if (i < 1) return i <= -63 ? 0 : two_over_pi_bits(1) >> (1 - i);
  const int w = (i - 1) / 64;
  const int b = (i - 1) % 64;
  const std::uint64_t hi = w < kTwoOverPiLimbs ? kTwoOverPi[w] : 0;
  const std::uint64_t lo = w + 1 < kTwoOverPiLimbs ? kTwoOverPi[w + 1] : 0;
  return b == 0 ? hi : hi << b | lo >> (64 - b);
}

// The bits i_lo to i_hi of 2/pi as a whole number, bit i_hi last, in n
// limbs (least significant first); i_hi - i_lo < 64 n.
constexpr void two_over_pi_window(int i_lo, int i_hi, std::uint64_t* t, int n) {
  for (int k = 0; k < n; ++k) {
    const int start = i_hi - 63 - 64 * k;
    std::uint64_t chunk = two_over_pi_bits(start);
    const int before = i_lo - start;  // leading bits of the chunk that precede the window
    if (before >= 64) {
      chunk = 0;
    } else if (before > 0) {
      chunk &= ~std::uint64_t{0} >> before;
    }
    t[k] = chunk;
  }
}

// m T for the window T in the n limbs p, in place; the carry returned.
inline std::uint64_t times_window(std::uint64_t m, std::uint64_t* p, int n) {
  std::uint64_t carry = 0;
  for (int k = 0; k < n; ++k) {
    std::uint64_t hi = 0, lo = 0;
    wide_product(p[k], m, hi, lo);
    p[k] = lo + carry;
    carry = hi + (p[k] < lo ? 1 : 0);  // below 2^64: p[k] m + carry < 2^128
  }
  return carry;
}

// The reduction of |a| = m 2^e (m whole, below 2^53) to quarter turns with
// b bits after the point (Payne and Hanek's method): P = m T for T the bits
// max(e - 1, 1) to e + b of 2/pi, in the n limbs p (least significant
// first) and the carry returned, so that
//   |a| 2/pi = P 2^-b + tail (mod 4),  0 <= tail < m 2^-b < 2^(53 - b):
// bits of 2/pi before e - 1 add multiples of 4, and those after e + b add
// under m 2^-b. j, the quarter turns, is bits b and b + 1 of P. The window
// must fit the limbs (b + 2 <= 64 n) and stay inside the digits above
// (e + b <= 64 kTwoOverPiLimbs).
inline std::uint64_t quarter_turn_product(std::uint64_t m, int e, int b, std::uint64_t* p, int n) {
  two_over_pi_window(e - 1 > 1 ? e - 1 : 1, e + b, p, n);
  return times_window(m, p, n);
}

// The windows of quarter_turn_product for B bits in N limbs, made by
// two_over_pi_window at compile time for every exponent of the angles that
// the fast tiers reduce most: |a| from 2^-34 to below 2^117 (e from -86 to
// 63). They are the very limbs two_over_pi_window gives at run time, where
// its shifts and tests cost about a fifth of the huge offsets' reduction.
template <int B, int N>
struct TwoOverPiWindows {
  static constexpr int kMinE = -86;
  static constexpr int kMaxE = 63;
  std::uint64_t limbs[kMaxE - kMinE + 1][N];
};

template <int B, int N>
constexpr TwoOverPiWindows<B, N> make_two_over_pi_windows() {
  TwoOverPiWindows<B, N> w{};
  for (int e = w.kMinE; e <= w.kMaxE; ++e) two_over_pi_window(e - 1 > 1 ? e - 1 : 1, e + B, w.limbs[e - w.kMinE], N);
  return w;
}

template <int B, int N>
inline constexpr TwoOverPiWindows<B, N> kTwoOverPiWindows = make_two_over_pi_windows<B, N>();

// quarter_turn_product(m, e, B, p, N), its window looked up where the
// exponent has one.
template <int B, int N>
inline std::uint64_t quarter_turn_product(std::uint64_t m, int e, std::uint64_t* p) {
  using Windows = TwoOverPiWindows<B, N>;
  if (e < Windows::kMinE || e > Windows::kMaxE) return quarter_turn_product(m, e, B, p, N);
  const std::uint64_t* window = kTwoOverPiWindows<B, N>.limbs[e - Windows::kMinE];
  for (int k = 0; k < N; ++k) p[k] = window[k];
  return times_window(m, p, N);
}

}  // namespace swirl
