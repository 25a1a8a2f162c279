// sin and cos of a double in 128-bit fixed point, rounded to 64 bits
// where the error bound proven here decides the rounding.
//
// The angle a (|a| >= 2^-34) is reduced to quarter turns with 254 bits of
// 2/pi (Payne and Hanek's method), |a| 2/pi = 4n + j + f, and f to the
// nearest 128th, f = k/128 + g with |g| <= 1/256; so
//   |a| = n 2pi + j pi/2 + r0 + d,  r0 = k pi/256,  d = g pi/2, |d| <= pi/512,
// and sin r and cos r (r = r0 + d) follow from a table of sin(k pi/256) and
// short series in d:
//   sin r = sin r0 cos d + cos r0 sin d,   cos r = cos r0 cos d - sin r0 sin d.
// Every quantity is a whole multiple of U = 2^-126 held in an unsigned
// 128-bit integer (a signed one for the last sums), and every product is cut
// off below U, so each step errs by at most a unit or two; the bound of each
// step stands beside it below. The rest is within 2.58 U of the true one
// (proofs/sin_cos_128_reduce.g), the series' remainders below 2^-13 U
// (proofs/sin_cos_128_series.sollya), and sin r and cos r within 5.7 U of
// the true values (proofs/sin_cos_128_series.g): inside the kBound = 16 U
// allowed. Where the two ends of that interval about the
// computed value round to the same 64-bit value, the correctly rounded value
// is that one (rounding is monotone). Results near 1 in size are thereby
// known to about 2^-120 relative, and the rounding is decided unless the
// true value lies within that of a 64-bit midpoint. A small value is known
// to 2^-122 absolute only, so it is left open the more often the smaller it
// is, and always below about 2^-58 (within that of a multiple of pi/2,
// where the wide evaluation takes over).
#include "numeric/sin_cos_128.h"

#include <cmath>
#include <cstdint>

#include "numeric/fixed_point.h"
#include "numeric/sin_steps.h"
#include "numeric/two_over_pi.h"

namespace swirl {

namespace {

using Fixed = u128;  // a value in [0, 4) times 2^126

using fixed_point::mul;

// The allowed error of the computed sin r and cos r, in units of 2^-126.
constexpr Fixed kBound = 16;

// Below this size, a 64-bit sin a is a and cos a is 1 (correct_round.cc).
constexpr double kTiny = 0x1p-34;

constexpr Fixed kHalfPi = Fixed{kHalfPiFixed[0]} << 64 | kHalfPiFixed[1];

// The reduction. With |a| = m 2^e (m whole, below 2^53), 253 bits after
// the point (quarter_turn_product, two_over_pi.h, in four limbs):
// |a| 2/pi = P 2^-253 + tail (mod 4), 0 <= tail < 2^-200; j is bits 253
// and 254 of P, f the 253 bits below. Then k = f 128 rounded and
// G = f - k/128 exactly (signed, |G| <= 2^-8), and
//   g = |G| cut off to a multiple of U: below |g_true| by at most 1 U
//       (and 2^-74 U for the tail),
//   d = g pi/2 by mul: |d - |d_true|| <= 1.5708 (1 + 2^-74) + 2^-8 + 1 < 2.58 U
//       (proofs/sin_cos_128_reduce.g).
// Every double has m 2^e below 2^1024, so i_hi stays inside the 1536 bits
// of two_over_pi.h.
struct Reduced {
  int j = 0;           // quarter turns, 0 to 3
  int k = 0;           // 128ths of a quarter turn, 0 to 128
  bool d_negative = false;
  Fixed d = 0;         // |d|, at most pi/512 + 2.6 U
};

Reduced reduce(double abs_a) {
  int ea = 0;
  const double fr = std::frexp(abs_a, &ea);
  const auto m = static_cast<std::uint64_t>(std::ldexp(fr, 53));
  const int e = ea - 53;
  std::uint64_t p[4];
  quarter_turn_product<253, 4>(m, e, p);  // the carry: multiples of 4
  Reduced r;
  r.j = static_cast<int>(p[3] >> 61 & 3);                         // bits 253 and 254
  const std::uint64_t f3 = p[3] & ((std::uint64_t{1} << 61) - 1);  // f's bits 192 to 252
  r.k = static_cast<int>((f3 >> 54) + (f3 >> 53 & 1));            // bits 246 to 252, rounded by bit 245
  // G = f - k 2^246 in units of 2^-253, two's complement over four limbs;
  // its top limb is at most 2^53 in size.
  std::uint64_t g[4] = {p[0], p[1], p[2],
                        static_cast<std::uint64_t>(static_cast<std::int64_t>(f3) -
                                                   (static_cast<std::int64_t>(r.k) << 54))};
  r.d_negative = static_cast<std::int64_t>(g[3]) < 0;
  if (r.d_negative) {
    std::uint64_t c = 1;
    for (std::uint64_t& limb : g) {
      const u128 s = u128{~limb} + c;
      limb = static_cast<std::uint64_t>(s);
      c = static_cast<std::uint64_t>(s >> 64);
    }
  }
  // |G| 2^-253 as a multiple of 2^-126: its bits from 127 up.
  const Fixed abs_g = Fixed{g[3] << 1 | g[2] >> 63} << 64 | (g[2] << 1 | g[1] >> 63);
  r.d = mul(abs_g, kHalfPi);
  return r;
}

// The series of cos d and sin d for 0 <= d <= pi/512 + 2.6 U, so that
// z = d^2 <= 2^-14.69, by Horner's rule in z; every inner value is
// positive, below its leading coefficient. Write e(x) for the error of x.
//   z:      e <= 2.6 U (d + d_true) + 1 U < 1.04 U.
//   h = 1 - cos d = z/2! - z^2/4! + ... - z^6/12!, the first term left out
//           z^7/14! < 2^-13 U. Each inner step c - z t errs by its
//           coefficient's unit, mul's unit, z e(t) and t e(z): at most
//           2.05 U for the last (t below 1/24), so
//           e(h) <= 1 + z 2.05 + (1/2) 1.04 + 2^-13 < 1.54 U.
//   w = 1 - sin d / d = z/3! - z^2/5! + ... - z^6/13! (the next term,
//           z^7/15!, left out: below 2^-24 U once multiplied by d): e(w) <= 1 + z 2.01 + (1/6) 1.04 < 1.18 U.
//   sin d = d - d w: e <= e(d) + 1 + d e(w) + w e(d) < 2.6 + 1 + 0.01 < 3.61 U.
void series(Fixed d, Fixed& cos_d, Fixed& sin_d) { fixed_point::series<Fixed, 12>(d, cos_d, sin_d); }

// v (units of 2^-126) rounded to 64 significant bits, nearest even, as
// significand and exponent of its last bit; v > 0.
void round64(Fixed v, std::uint64_t& man, int& exp2) {
  const auto hi = static_cast<std::uint64_t>(v >> 64);
  const int lead = hi != 0 ? 127 - __builtin_clzll(hi) : 63 - __builtin_clzll(static_cast<std::uint64_t>(v));
  if (lead < 64) {  // fewer than 64 bits: exact
    man = static_cast<std::uint64_t>(v) << (63 - lead);
    exp2 = -126 - (63 - lead);
    return;
  }
  const int shift = lead - 63;
  man = static_cast<std::uint64_t>(v >> shift);
  const Fixed rest = v & ((Fixed{1} << shift) - 1);
  const Fixed half = Fixed{1} << (shift - 1);
  exp2 = shift - 126;
  if (rest > half || (rest == half && (man & 1) != 0)) {
    if (++man == 0) {
      man = std::uint64_t{1} << 63;
      ++exp2;
    }
  }
}

// The 64-bit rounding of every value within kBound of v, where they all
// have the same one.
bool decided(i128 v, Ext& out) {
  const i128 lo = v - static_cast<i128>(kBound);
  const i128 hi = v + static_cast<i128>(kBound);
  if (lo <= 0 && hi >= 0) return false;
  const bool neg = hi < 0;
  std::uint64_t man_lo = 0, man_hi = 0;
  int exp_lo = 0, exp_hi = 0;
  round64(static_cast<Fixed>(neg ? -lo : lo), man_lo, exp_lo);
  round64(static_cast<Fixed>(neg ? -hi : hi), man_hi, exp_hi);
  if (man_lo != man_hi || exp_lo != exp_hi) return false;
  out = make_ext(neg, man_lo, exp_lo);
  return true;
}

}  // namespace

SinCos64::SinCos64(double a) : a_(a), tiny_(std::fabs(a) < kTiny) {
  if (tiny_) return;
  const Reduced r = reduce(std::fabs(a));
  Fixed cos_d = 0, sin_d = 0;
  series(r.d, cos_d, sin_d);
  // The table's entries are at most 1 U low and at most 1, cos d and sin d
  // at most 1, so with mul's own unit
  //   e(sin r0 cos d) <= 1 + 1.54 + 1 = 3.54 U,
  //   e(cos r0 sin d) <= sin d + 3.61 + 1 < 4.62 U,
  // and each sum below errs by at most 8.16 U (d's sign only chooses
  // between sum and difference); followed step by step, by at most 5.7 U
  // (proofs/sin_cos_128_series.g).
  const Fixed s0 = sin_step<Fixed>(r.k);
  const Fixed c0 = sin_step<Fixed>(128 - r.k);
  const auto sc = static_cast<i128>(mul(s0, cos_d));
  const auto cs = static_cast<i128>(mul(c0, sin_d));
  const auto cc = static_cast<i128>(mul(c0, cos_d));
  const auto ss = static_cast<i128>(mul(s0, sin_d));
  const i128 sin_r = r.d_negative ? sc - cs : sc + cs;
  const i128 cos_r = r.d_negative ? cc + ss : cc - ss;
  // sin and cos of j pi/2 + r, then of a's own sign.
  const i128 sin_abs = r.j == 0 ? sin_r : r.j == 1 ? cos_r : r.j == 2 ? -sin_r : -cos_r;
  cos_ = r.j == 0 ? cos_r : r.j == 1 ? -sin_r : r.j == 2 ? -cos_r : sin_r;
  sin_ = a < 0 ? -sin_abs : sin_abs;
}

bool SinCos64::sin(Ext& out) const {
  if (tiny_) {
    out = Ext(a_);
    return true;
  }
  return decided(sin_, out);
}

bool SinCos64::cos(Ext& out) const {
  if (tiny_) {
    out = Ext(1.0);
    return true;
  }
  return decided(cos_, out);
}

}  // namespace swirl
