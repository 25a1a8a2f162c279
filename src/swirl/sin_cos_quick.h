// sin and cos of a double in 64-bit fixed point, within 2^-58, and what
// that settles of a source coordinate: its truncation, or that it lies off
// the picture. The quick way past the 128-bit evaluation (sin_cos_128.h) for
// the pixels whose sources it settles: nearly all of them at offsets too
// huge for the fast tiers. Inline, as it runs once or twice a pixel there:
// out of line, the huge offsets' tier takes about a fifth longer.
//
// The evaluation is the 128-bit one (sin_cos_128.cc) cut to 64 bits: the
// same reduction to j quarter turns, k 128ths of one and a rest d with
// |d| <= pi/512, with 190 bits of 2/pi; the same table, its entries
// floor(x 2^62) (the high halves of the 128-bit ones); shorter series.
// Every quantity is a whole multiple of U = 2^-62 in a 64-bit integer and
// every product is cut off below U; the errors of the steps, in U, are
// those of the 128-bit evaluation step by step (each a unit or two, and
// the terms left out of the series below 2^-12 U), 8.2 U in all, and
// kBound = 16 U = 2^-58 is allowed.
//
// The coordinate. With c the true value and v = RN64(c), the mapping's
// X_m = RN64(RN64(v rad) + centre) lies within 2^-64 (2 |rad| + |X_m|) of
// c rad + centre (the roundings of c, of the product and of the sum), and
// |X_m| <= |rad| + 161. The approximation a = approx 2^-62 gives
// X = a rad + centre, computed exactly in integers: with
// rad = +-m 2^e (m whole, below 2^53) and s = 62 - e, X 2^s is the whole
// number +-approx m + centre 2^s. Then
//   |X_m - X| <= 2^-58 |rad| + 2^-64 (3 |rad| + 161) < 2^-57 |rad| + 2^-48 = delta,
// and delta 2^s <= m 2^5 + max(2^(s - 48), 1) = D, a whole number. So X_m
// lies in [(X 2^s - D) 2^-s, (X 2^s + D) 2^-s]; truncation is monotone, so
// trunc X_m lies between the truncations t_lo and t_hi of the ends, which
// are at most 2 delta + 1 < 2^8 apart (|rad| < 2^63): equal ends mean
// trunc X_m is known, and where the low 16 bits of t_lo, as a number from
// 0 to 65535, are past last and stay below 65536 up to t_hi, every
// coordinate between is negative or past last as a 16-bit number: off the
// picture. It needs s at most 118 (|rad| from about 2^-4 on), so that
// X 2^s stays below 2^126, and s >= 0; other sizes of rad are left open.
// It does not itself keep X within the 64-bit range that the mapping can
// convert: its callers take only |rad| <= 2^63 - 2^12 (s >= 52), where
// |X| <= |rad| + 161 + 2 delta is below 2^63.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "numeric/ext64.h"
#include "numeric/sin_steps.h"
#include "numeric/two_over_pi.h"
#include "swirl/store.h"

namespace swirl {

// sin a and cos a, a finite, as multiples of 2^-62 within 16 of them
// (2^-58) of the true values.
struct QuickSinCos {
  QuickSinCos() = default;  // of 0
  explicit QuickSinCos(double a);
  std::int64_t sin = 0;
  std::int64_t cos = std::int64_t{1} << 62;
};

// The mapping's coordinate trunc(RN64(RN64(v rad) + centre)), low 16 bits,
// for v the 64-bit rounding of a value within 2^-58 of approx 2^-62, a
// whole centre, and |rad| at most 2^63 - 2^12 (so that it cannot fault):
// known when every value the bound leaves open truncates alike; offscreen
// when none of them gives a source on the picture (0 to last, read as
// 16-bit numbers).
struct QuickCoordinate {
  bool known = false;
  bool offscreen = false;
  std::int16_t value = 0;
};
QuickCoordinate quick_coordinate(std::int64_t approx, double rad, double centre, int last);

namespace quick_fixed {

using Fixed = std::uint64_t;  // a value in [0, 4) times 2^62
__extension__ typedef __int128 i128;

inline constexpr Fixed kOne = Fixed{1} << 62;
inline constexpr Fixed kHalfPi = kHalfPiFixed[0];  // floor(pi/2 2^62): the high half of floor(pi/2 2^126)

// floor(2^62 / n!), at most one unit low.
inline constexpr Fixed inverse_factorial(int n) {
  Fixed f = 1;
  for (int i = 2; i <= n; ++i) f *= static_cast<Fixed>(i);
  return kOne / f;
}

// floor(a b 2^-62), an error in [0, 1) U; a b below 2^128.
inline Fixed mul(Fixed a, Fixed b) { return static_cast<Fixed>(u128{a} * b >> 62); }

// sin(k pi/256), floor(x 2^62).
inline Fixed sin_step(int k) { return kSinSteps[2 * k]; }

}  // namespace quick_fixed

// The reduction of an angle a (below): |a| = (4 n + j) pi/2 + k pi/256 + d
// for some whole n, with d = +-dfix 2^-62 within 3.6 U of the true rest
// (|d| <= pi/512 + 4 U); tiny where |a| < 2^-34, when the rest is not made.
struct QuickReduced {
  int j = 0;
  int k = 0;
  bool d_negative = false;
  bool tiny = false;
  quick_fixed::Fixed dfix = 0;
};

// The evaluation runs stage by stage over n angles (n at most kQuickBatch),
// so that their long chains of dependent products run side by side.
inline constexpr int kQuickBatch = 4;

inline void quick_reduce(const double* a, QuickReduced* r, int n) {
  using namespace quick_fixed;
  std::uint64_t m[kQuickBatch], p[kQuickBatch][3];
  int e[kQuickBatch];
  for (int i = 0; i < n; ++i) {
    // sin a and cos a lie within a^2/2 < 2^-69 of a and 1 for |a| < 2^-34;
    // a cut to a multiple of U errs by under 1 U. Such a lane computes
    // with 1 in its place, and is overwritten at the end.
    r[i].tiny = std::fabs(a[i]) < 0x1p-34;
    const double abs_a = r[i].tiny ? 1.0 : std::fabs(a[i]);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &abs_a, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);  // normal: |a| >= 2^-34
    m[i] = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
    e[i] = biased - 1075;  // |a| = m 2^e
  }
  // The reduction, as in sin_cos_128.cc with a window of bits
  // max(e - 1, 1) to e + 189 (three limbs): |a| 2/pi = P 2^-189 + tail
  // (mod 4), 0 <= tail < 2^-136; j is bits 189 and 190 of P, f the 189
  // below; |g| cut to U errs by under 1 U (and 2^-74 U), d = g pi/2 by
  // under 2.6 U.
  for (int i = 0; i < n; ++i) {
    std::uint64_t t[3];
    two_over_pi_window(e[i] - 1 > 1 ? e[i] - 1 : 1, e[i] + 189, t, 3);
    std::uint64_t carry = 0;
    for (int l = 0; l < 3; ++l) {
      const u128 v = u128{t[l]} * m[i] + carry;
      p[i][l] = static_cast<std::uint64_t>(v);
      carry = static_cast<std::uint64_t>(v >> 64);
    }
  }
  for (int i = 0; i < n; ++i) {
    r[i].j = static_cast<int>(p[i][2] >> 61 & 3);
    const std::uint64_t f2 = p[i][2] & ((std::uint64_t{1} << 61) - 1);  // f's bits 128 to 188
    r[i].k = static_cast<int>((f2 >> 54) + (f2 >> 53 & 1));             // bits 182 to 188, rounded by bit 181
    std::uint64_t g[3] = {p[i][0], p[i][1],
                          static_cast<std::uint64_t>(static_cast<std::int64_t>(f2) -
                                                     (static_cast<std::int64_t>(r[i].k) << 54))};
    r[i].d_negative = static_cast<std::int64_t>(g[2]) < 0;
    if (r[i].d_negative) {
      std::uint64_t c = 1;
      for (std::uint64_t& limb : g) {
        const u128 s = u128{~limb} + c;
        limb = static_cast<std::uint64_t>(s);
        c = static_cast<std::uint64_t>(s >> 64);
      }
    }
    r[i].dfix = mul(g[2] << 1 | g[1] >> 63, kHalfPi);  // |G| 2^-189 in units of 2^-62, times pi/2
  }
}

// sin and cos of the n angles a from their reductions.
inline void quick_finish(const double* a, const QuickReduced* r, QuickSinCos* out, int n) {
  using namespace quick_fixed;
  // The series, as in sin_cos_128.cc through z^3 (cos) and d z^3 (sin):
  // the first terms left out, z^4/8! and d z^4/9!, are below 2^-12 U.
  static constexpr Fixed kF2 = inverse_factorial(2), kF3 = inverse_factorial(3), kF4 = inverse_factorial(4),
                         kF5 = inverse_factorial(5), kF6 = inverse_factorial(6), kF7 = inverse_factorial(7);
  Fixed cos_d[kQuickBatch], sin_d[kQuickBatch];
  for (int i = 0; i < n; ++i) {
    const Fixed d = r[i].dfix;
    const Fixed z = mul(d, d);
    cos_d[i] = kOne - mul(z, kF2 - mul(z, kF4 - mul(z, kF6)));
    sin_d[i] = d - mul(d, mul(z, kF3 - mul(z, kF5 - mul(z, kF7))));
  }
  for (int i = 0; i < n; ++i) {
    const int j = r[i].j;
    const Fixed s0 = sin_step(r[i].k);
    const Fixed c0 = sin_step(128 - r[i].k);
    const auto sc = static_cast<std::int64_t>(mul(s0, cos_d[i]));
    const auto cs = static_cast<std::int64_t>(mul(c0, sin_d[i]));
    const auto cc = static_cast<std::int64_t>(mul(c0, cos_d[i]));
    const auto ss = static_cast<std::int64_t>(mul(s0, sin_d[i]));
    const std::int64_t sin_r = r[i].d_negative ? sc - cs : sc + cs;
    const std::int64_t cos_r = r[i].d_negative ? cc + ss : cc - ss;
    const std::int64_t sin_abs = j == 0 ? sin_r : j == 1 ? cos_r : j == 2 ? -sin_r : -cos_r;
    out[i].cos = j == 0 ? cos_r : j == 1 ? -sin_r : j == 2 ? -cos_r : sin_r;
    out[i].sin = a[i] < 0 ? -sin_abs : sin_abs;
    if (r[i].tiny) {
      out[i].sin = static_cast<std::int64_t>(a[i] * 0x1p62);
      out[i].cos = kOne;
    }
  }
}

inline void quick_sin_cos(const double* a, QuickSinCos* out, int n) {
  QuickReduced r[kQuickBatch];
  quick_reduce(a, r, n);
  quick_finish(a, r, out, n);
}

// cos a in double precision from its reduction r, within 2^-51 of the
// true value: a first look that the quick evaluation need not follow where
// it settles a coordinate (surely_offscreen below). With the rest
// delta = +-dfix 2^-62 (dfix < 2^55: converted within 2^-53 |delta| <=
// 2^-60.3 of itself, so within 8 U + 2^-60.3 < 2^-58.5 of the true rest
// d, |d| < 2^-7.3, taking the reduction's 3.6 U twice over), and c0, s0 =
// cos, sin (k pi/256) as doubles (floor(x 2^62) converted: within 2^-62 +
// 2^-54 < 2^-53.9):
//  - C = 1 - z (1/2 - z (1/24 - z/720)), z = delta^2, lies within 2^-53.99
//    of cos d: the terms left out are below d^8/8! < 2^-73, the roundings
//    of the inner terms (all below 2^-14.6) below 2^-66, the last
//    subtraction's below 2^-54, and delta's error moves it by at most
//    2^-58.5 |d| < 2^-65;
//  - S = delta - delta (z (1/6 - z/120)) lies within 2^-58 of sin d: the
//    term left out is below d^7/7! < 2^-63.4, the last subtraction's
//    rounding below 2^-60.3, delta's error 2^-58.5;
//  - cos(k pi/256 + d) = c0 cos d - s0 sin d and sin(k pi/256 + d) =
//    s0 cos d + c0 sin d are then formed within 2^-53.9 + 2^-53.99 (the
//    larger product's inputs) + 2^-54 (its rounding) + 2^-57.9 (the smaller
//    product) + 2^-60.3 (its rounding) + 2^-54 (the sum) < 2^-51.9;
// and the quarter turn j picks one of them, with its sign, exactly. A tiny
// angle (|a| < 2^-34) has cos a within a^2/2 < 2^-69 of 1.
inline double rough_cos(const QuickReduced& r) {
  using namespace quick_fixed;
  if (r.tiny) return 1.0;
  const double delta = (r.d_negative ? -1.0 : 1.0) * static_cast<double>(r.dfix) * 0x1p-62;
  const double z = delta * delta;
  const double c = 1.0 - z * (0.5 - z * (1.0 / 24.0 - z * (1.0 / 720.0)));
  const double s = delta - delta * (z * (1.0 / 6.0 - z * (1.0 / 120.0)));
  const double s0 = static_cast<double>(sin_step(r.k)) * 0x1p-62;
  const double c0 = static_cast<double>(sin_step(128 - r.k)) * 0x1p-62;
  const double cos_r = c0 * c - s0 * s;
  const double sin_r = s0 * c + c0 * s;
  return r.j == 0 ? cos_r : r.j == 1 ? -sin_r : r.j == 2 ? -cos_r : sin_r;
}

// Whether a value within 2^-51 of cos a (rough_cos) shows the mapping's
// coordinate trunc(RN64(RN64(v rad) + centre)), low 16 bits, off the
// picture (0 to last) for v the 64-bit rounding of cos a, for
// |rad| <= 2^63 - 2^12; false for a NaN approx. With
// X = RN53(RN53(approx rad) + centre),
// the mapping's X_m lies within 2^-64 (2 |rad| + |X_m|) of rad cos a +
// centre (as for quick_coordinate), so within
// |rad| (2^-51 + 2^-53 + 2^-53 + 3 2^-64) + 161 (2^-53 + 2^-64), below
// 2^-50.4 |rad| + 2^-45.6, of X. The ends X -+ E, E = 2^-49 |rad| + 2, as
// computed (each rounding at most 2^-53 of a value below 2^64) still lie
// beyond 2^-49.1 |rad| + 1.99 of X, two and a half times that. So trunc X_m
// lies between the truncations of the ends, and where the ends have one
// sign these are whole numbers below 2^64 in size, converted exactly; it
// is off the picture where every whole number between them is, read modulo
// 2^16, past last.
inline bool surely_offscreen(double approx, double rad, double centre, int last) {
  const double x = approx * rad + centre;
  const double e = std::fabs(rad) * 0x1p-49 + 2.0;
  const double lo = x - e;
  const double hi = x + e;
  std::uint64_t from = 0;
  std::uint64_t width = 0;
  if (lo > 0.0) {
    from = static_cast<std::uint64_t>(lo);
    width = static_cast<std::uint64_t>(hi) - from;
  } else if (hi < 0.0) {
    const auto far = static_cast<std::uint64_t>(-lo);  // the most negative, -far
    from = 0 - far;
    width = far - static_cast<std::uint64_t>(-hi);
  } else {
    return false;
  }
  const std::uint64_t u = from & 0xFFFF;
  return width <= 0xFFFF && u > static_cast<std::uint64_t>(last) && u + width <= 0xFFFF;
}

inline QuickSinCos::QuickSinCos(double a) { quick_sin_cos(&a, this, 1); }

inline QuickCoordinate quick_coordinate(std::int64_t approx, double rad, double centre, int last) {
  using quick_fixed::i128;
  QuickCoordinate out;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &rad, sizeof bits);
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  const int s = 62 - (biased - 1075);
  if (biased == 0 || s < 0 || s > 118) return out;  // zero, subnormal or outside the sizes above
  const auto m = static_cast<std::int64_t>((bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52);
  const i128 product = static_cast<i128>(approx) * (rad < 0 ? -m : m);
  const i128 x = product + (static_cast<i128>(static_cast<std::int64_t>(centre)) << s);  // centre is whole
  const i128 d = (static_cast<i128>(m) << 5) + (s >= 48 ? i128{1} << (s - 48) : i128{1});
  const auto truncated = [s](i128 v) {
    return static_cast<std::int64_t>(v >= 0 ? v >> s : -(-v >> s));
  };
  const std::int64_t lo = truncated(x - d);
  const std::int64_t hi = truncated(x + d);
  if (lo == hi) {
    out.known = true;
    out.value = low16(static_cast<std::uint64_t>(lo));
    out.offscreen = out.value < 0 || out.value > last;
    return out;
  }
  const std::int64_t u_lo = lo & 0xFFFF;
  out.offscreen = u_lo > last && u_lo + (hi - lo) <= 0xFFFF;
  return out;
}


}  // namespace swirl
