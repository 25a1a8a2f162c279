// The stored-angle tier's near form, for |q| <= 2^-20: cos ang and sin ang
// in double-double from the pixel's direction, rounded to 64 bits where
// that is decided.
//
// cos ang and sin ang are found to about 2^-90, from which the
// coordinate follows at once where it lies clear of the mapping's own
// rounding of an integer (coordinate below), and otherwise from cos ang
// and sin ang correctly rounded to 64 bits by the mapping's own
// arithmetic. With Theta the true direction (known as T = hi + lo within
// 2^-102, proofs/direction.g) and phi = ang - Theta, tiny,
//   cos ang = cos Theta cos phi - sin Theta sin phi,
//   sin ang = sin Theta cos phi + cos Theta sin phi,
// where cos Theta = ox / r and sin Theta = oy / r exactly (r the true
// sqrt(ox^2 + oy^2)). They are evaluated as double-doubles: ox / r and
// oy / r within 2^-101 (one Newton iteration on 1 / sqrt,
// proofs/inverse_root.g), phi1 + phi2 = ang - T exactly (ang - hi is exact
// by Sterbenz's lemma, |Theta| being at least atan2(1, 160) or 0), so
// within 2^-102 of phi; with |phi| < 2^-19.99, cos phi = 1 - h,
// h = phi1^2/2 - phi1^4/24, and sin phi = phi1 + phi2 - phi1^3/6, the
// series' remainders below 2^-128 and 2^-106. The products with the larger
// parts are exact (Dekker's product, or a fused multiply-add where the
// machine has one); a.lo h is left out (up to 2^-92.4, |a.lo| being at
// most 0.76 2^-51), and the roundings of h, of a.hi h and of the low part
// are up to 2^-94 each. Followed operation by operation, each double-double
// lies within 0.76 2^-90 of its function, its low part within 0.51 2^-40
// (proofs/rotated.g, the remainders by proofs/rotated.sollya). So where
// both ends of the interval 2^-90 about it (widened for the rounding of the
// widening) round to the same 64-bit value, that value is the correctly
// rounded one. That fails where a rounding boundary lies within 2^-90,
// about once in 2^25 values, and where the value is tiny (the axes, where
// sin or cos is about 2^-53): the exact mapping takes those.
#include <cmath>
#include <cstring>

#include "numeric/double_double.h"
#include "numeric/ext64.h"
#include "swirl/fast/stored_angle_forms.h"
#include "swirl/store.h"

namespace swirl {

namespace {

// a cos phi - b sin phi for cos phi = 1 - h and sin phi = phi1 + phi2 - s3
// (the bound in the opening comment).
template <bool kFused>
inline DoubleDouble rotated(const DoubleDouble& a, const DoubleDouble& b, double phi1, double phi2, double h,
                            double s3) {
  double p = 0.0, pe = 0.0, hi = 0.0, e = 0.0;
  two_product<kFused>(b.hi, phi1, p, pe);
  two_sum(a.hi, -p, hi, e);
  return {hi, (((e + a.lo) - pe) - a.hi * h) - (b.hi * (phi2 - s3) + b.lo * phi1)};
}

// The mapping's coordinate from v within 2^-90 of cos ang (or sin ang):
// with t = v rad as p + pe (the product exact), n the whole number nearest
// p and dist = (p - n) + (pe + lo rad), the mapping's RN64(RN64(c rad) +
// centre), c the correctly rounded cos ang, lies within 0.77 e of
// n + centre + dist before dist's last rounding, for e = 2^-63 (|rad| + |p|
// + centre + 1) as evaluated here (proofs/coordinate.g); so where
// |dist| > e the mapping's coordinate truncates as t + centre does: decided
// is then set.
template <bool kFused>
inline std::int16_t coordinate(const DoubleDouble& v, double rad, int centre, int& decided) {
  double p = 0.0, pe = 0.0;
  two_product<kFused>(v.hi, rad, p, pe);
  const double shifted = p + kWholeShift;
  const double n = shifted - kWholeShift;  // nearest_whole(p)
  const double dist = (p - n) + (pe + v.lo * rad);
  decided = std::fabs(dist) > 0x1p-63 * (std::fabs(rad) + std::fabs(p) + centre + 1.0);
  // Toward zero from centre + n + dist (|n| < 2^31 as |rad| is); with
  // bitwise operations only, which keeps the loop free of branches. Only
  // the low 16 bits are kept, so n is taken from shifted's significand,
  // whose low bits are n's modulo 2^51: no conversion to an integer, which
  // the module's vector lanes lack.
  const double base = n + centre;  // exact
  const std::uint64_t positive = (base > 0) | ((base == 0) & (dist > 0));
  std::uint64_t bits = 0;
  std::memcpy(&bits, &shifted, sizeof bits);
  const std::uint64_t trunc = bits + static_cast<std::uint64_t>(centre) - (positive & (dist < 0)) +
                              ((positive ^ 1) & (dist > 0));
  return low16(trunc);
}

// cos ang and sin ang in place of the direction's, and the coordinates
// where they are decided. Free of branches, so that it runs in vector lanes.
template <bool kFused>
[[gnu::always_inline]] inline void near_lanes(Batch& b) {
  for (int i = 0; i < b.count; ++i) {
    double phi1 = 0.0, phi2 = 0.0;
    two_sum(b.ang[i] - b.theta_hi[i], -b.theta_lo[i], phi1, phi2);  // the first difference is exact
    const double phi_sq = phi1 * phi1;
    const double h = phi_sq * 0.5 - phi_sq * phi_sq * (1.0 / 24.0);
    const double s3 = phi_sq * phi1 * (1.0 / 6.0);
    const DoubleDouble cos_t{b.cos_hi[i], b.cos_lo[i]};
    const DoubleDouble sin_t{b.sin_hi[i], b.sin_lo[i]};
    const DoubleDouble cs = rotated<kFused>(cos_t, sin_t, phi1, phi2, h, s3);
    const DoubleDouble sn = rotated<kFused>(sin_t, negated(cos_t), phi1, phi2, h, s3);
    b.cos_hi[i] = cs.hi;
    b.cos_lo[i] = cs.lo;
    b.sin_hi[i] = sn.hi;
    b.sin_lo[i] = sn.lo;
    int decided_x = 0, decided_y = 0;
    b.nx[i] = coordinate<kFused>(cs, b.rad[i], 160, decided_x);
    b.ny[i] = coordinate<kFused>(sn, b.rad[i], 100, decided_y);
    b.decided[i] = decided_x & decided_y;
  }
}

void near_lanes_plain(Batch& b) { near_lanes<false>(b); }

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2,fma"))) void near_lanes_fused(Batch& b) { near_lanes<true>(b); }
#endif

}  // namespace

void near_coordinates(Batch& b, bool fused) {
#if defined(__x86_64__) && defined(__GNUC__)
  fused ? near_lanes_fused(b) : near_lanes_plain(b);
#else
  static_cast<void>(fused);
  near_lanes_plain(b);
#endif
}

// v (within 2^-90 of a value) rounded to 64 bits where every value within
// 2^-90 of it rounds alike. rotated leaves lo unnormalised: |lo| <= 0.51
// 2^-40 (proofs/rotated.g). So lo +- 2^-89 lies below 2^-40 and its
// rounding to double errs by at most 2^-94, and the ends lie at least
// 2^-89 - 2^-94 > 2^-90 out (proofs/rounded64.g); rounding being monotonic,
// the value's rounding lies between theirs. (Any |lo| below 2^-37 would do.)
bool rounded64(double hi, double lo, Ext& out) {
  constexpr double kMargin = 0x1p-89;  // 2^-90 and the rounding of lo +- kMargin, at most 2^-94
  const Ext below = Ext(hi) + Ext(lo - kMargin);
  const Ext above = Ext(hi) + Ext(lo + kMargin);
  if (!(below == above)) return false;
  out = below;
  return true;
}

void near_entries(Batch& b, bool fused, Table& table, std::vector<int>& undecided) {
  near_coordinates(b, fused);
  for (int i = 0; i < b.count; ++i) {
    std::int16_t nx = b.nx[i], ny = b.ny[i];
    if (!b.decided[i]) {
      // Within the mapping's own rounding of an integer: its steps exactly,
      // from the correctly rounded cos and sin.
      Ext c{}, s{};
      if (!rounded64(b.cos_hi[i], b.cos_lo[i], c) || !rounded64(b.sin_hi[i], b.sin_lo[i], s) ||
          truncate16(c * Ext(b.rad[i]) + Ext(160.0), nx) != Fault::none ||
          truncate16(s * Ext(b.rad[i]) + Ext(100.0), ny) != Fault::none) {
        undecided.push_back(b.index[i]);
        continue;
      }
    }
    table[static_cast<std::size_t>(b.index[i])] = entry_of(nx, ny);
  }
  b.count = 0;
}

}  // namespace swirl
