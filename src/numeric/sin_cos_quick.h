// sin and cos of a double in 64-bit fixed point, within 2^-58: the quick
// way past the 128-bit evaluation (sin_cos_128.h), for the pixels whose
// sources it decides (swirl/quick_coordinate.h): nearly all of them at
// offsets too huge for the fast tiers. Inline, as it runs once or twice a
// pixel there: out of line, the huge offsets' tier takes about a fifth
// longer.
//
// The evaluation is the 128-bit one (sin_cos_128.cc) cut to 64 bits: the
// same reduction to j quarter turns, k 128ths of one and a rest d with
// |d| <= pi/512, with 128 bits of 2/pi; the same table, its entries
// floor(x 2^62) (the high halves of the 128-bit ones); shorter series.
// Every quantity is a whole multiple of U = 2^-62 in a 64-bit integer and
// every product is cut off below U. The rest is within 2.58 U of the true
// one (proofs/quick_reduce.g), the series' remainders below 2^-12 U
// (proofs/quick_series.sollya), and sin and cos within 5.7 U of the true
// values (proofs/quick_finish.g); 16 U = 2^-58 is what the callers allow.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "numeric/ext64.h"
#include "numeric/fixed_point.h"
#include "numeric/sin_steps.h"
#include "numeric/two_over_pi.h"

namespace swirl {

// sin a and cos a, a finite, as multiples of 2^-62 within 16 of them
// (2^-58) of the true values (5.7 of them: proofs/quick_finish.g).
struct QuickSinCos {
  QuickSinCos() = default;  // of 0
  explicit QuickSinCos(double a);
  std::int64_t sin = 0;
  std::int64_t cos = std::int64_t{1} << 62;
};

namespace quick_fixed {

using Fixed = std::uint64_t;  // a value in [0, 4) times 2^62

inline constexpr Fixed kOne = fixed_point::kOne<Fixed>;
inline constexpr Fixed kHalfPi = kHalfPiFixed[0];  // floor(pi/2 2^62): the high half of floor(pi/2 2^126)

using fixed_point::mul;

}  // namespace quick_fixed

// The reduction of an angle a (below): |a| = (4 n + j) pi/2 + k pi/256 + d
// for some whole n, with d = +-dfix 2^-62 within 2.58 U of the true rest
// (proofs/quick_reduce.g; |d| <= pi/512 + 3 U); tiny where |a| < 2^-34,
// when the rest is not made.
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
  std::uint64_t m[kQuickBatch];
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
  // The reduction, as in sin_cos_128.cc but with 126 bits after the point
  // (quarter_turn_product, two_over_pi.h, in two limbs):
  // |a| 2/pi = P 2^-126 + tail (mod 4), 0 <= tail < m 2^-126 < 2^-73; j is
  // bits 126 and 127 of P, f the 126 below; |G| 2^-126 in units of U is its
  // high limb, so |g| cut to U errs by under 1 U (and the tail by under
  // 2^-11 U), d = g pi/2 by under 2.58 U (proofs/quick_reduce.g). The
  // bits of P below U only carry into |G| where it is negated.
  std::uint64_t p[kQuickBatch][2];
  for (int i = 0; i < n; ++i) quarter_turn_product<126, 2>(m[i], e[i], p[i]);  // the carry: multiples of 4
  for (int i = 0; i < n; ++i) {
    r[i].j = static_cast<int>(p[i][1] >> 62);
    const std::uint64_t f1 = p[i][1] & ((std::uint64_t{1} << 62) - 1);  // f's bits 64 to 125
    r[i].k = static_cast<int>((f1 >> 55) + (f1 >> 54 & 1));             // bits 119 to 125, rounded by bit 118
    auto g1 = static_cast<std::uint64_t>(static_cast<std::int64_t>(f1) - (static_cast<std::int64_t>(r[i].k) << 55));
    r[i].d_negative = static_cast<std::int64_t>(g1) < 0;
    if (r[i].d_negative) g1 = ~g1 + (p[i][0] == 0 ? 1 : 0);  // the high limb of |G| = -G
    r[i].dfix = mul(g1, kHalfPi);  // |G| 2^-126 in units of 2^-62, times pi/2
  }
}

// sin and cos of the n angles a from their reductions.
inline void quick_finish(const double* a, const QuickReduced* r, QuickSinCos* out, int n) {
  using namespace quick_fixed;
  // The series, as in sin_cos_128.cc through z^3 (cos) and d z^3 (sin):
  // the remainders are below 2^-12 U (proofs/quick_series.sollya), and
  // sin and cos of the angle come out within 5.7 U (proofs/quick_finish.g).
  Fixed cos_d[kQuickBatch], sin_d[kQuickBatch];
  for (int i = 0; i < n; ++i) fixed_point::series<Fixed, 6>(r[i].dfix, cos_d[i], sin_d[i]);
  for (int i = 0; i < n; ++i) {
    const int j = r[i].j;
    const Fixed s0 = sin_step<Fixed>(r[i].k);
    const Fixed c0 = sin_step<Fixed>(128 - r[i].k);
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
// it decides a coordinate (decided_offscreen, swirl/quick_coordinate.h).
// The rest delta = +-dfix 2^-62 converted to binary64, the series
// C = 1 - z (1/2 - z (1/24 - z/720)) and S = delta - delta (z (1/6 - z/120))
// in z = delta^2, and c0, s0 = cos, sin (k pi/256) from the table
// (floor(x 2^62) converted) give cos(k pi/256 + d) = c0 C - s0 S and
// sin(k pi/256 + d) = s0 C + c0 S within 0.64 2^-51 of the true values,
// every operation rounded as here (proofs/rough_cos.g, the series'
// remainders in proofs/rough_cos.sollya); the quarter turn j picks one of
// them, with its sign, exactly. A tiny angle (|a| < 2^-34) has cos a within
// a^2/2 < 2^-69 of 1.
inline double rough_cos(const QuickReduced& r) {
  using namespace quick_fixed;
  if (r.tiny) return 1.0;
  // Each word below 2^63: converted as a signed one, in one instruction
  // (an unsigned conversion is several in WebAssembly); the same values.
  const auto as_double = [](Fixed v) { return static_cast<double>(static_cast<std::int64_t>(v)); };
  const double delta = (r.d_negative ? -1.0 : 1.0) * as_double(r.dfix) * 0x1p-62;
  const double z = delta * delta;
  const double c = 1.0 - z * (0.5 - z * (1.0 / 24.0 - z * (1.0 / 720.0)));
  const double s = delta - delta * (z * (1.0 / 6.0 - z * (1.0 / 120.0)));
  const double s0 = as_double(sin_step<Fixed>(r.k)) * 0x1p-62;
  const double c0 = as_double(sin_step<Fixed>(128 - r.k)) * 0x1p-62;
  const double cos_r = c0 * c - s0 * s;
  const double sin_r = s0 * c + c0 * s;
  return r.j == 0 ? cos_r : r.j == 1 ? -sin_r : r.j == 2 ? -cos_r : sin_r;
}

// cos a alone from its reduction r, as a multiple of 2^-62 within
// 6.2 2^-62 of the true value (proofs/quick_cos.g; 2^-58 is what the
// callers of QuickSinCos allow): where only the column is needed, at a
// fraction of quick_finish's products. The quarter turn j picks
// +-cos(k pi/256 + D) or +-sin(k pi/256 + D), each of the form
// base cos D' + other sin D' with two entries of the table and D' = +-D;
// with d = |D| = dfix 2^-62, cos d = 1 - W and sin d = d (1 - w),
//   base cos D' + other sin D' = base + other D' - (base W + other D' w).
// The first two terms are whole multiples of 2^-62, added in integers;
// the last, below 2^-7 in size, in binary64 by the series of rough_cos
// (remainders in proofs/rough_cos.sollya), cut toward zero to a multiple
// of 2^-62. A tiny angle (|a| < 2^-34) has cos a within 2^-69 of 1.
inline std::int64_t quick_cos(const QuickReduced& r) {
  using namespace quick_fixed;
  if (r.tiny) return static_cast<std::int64_t>(kOne);
  // j = 0: cos(kpi/256 + D) = c0 cos D - s0 sin D; j = 1: -sin(...) =
  // -(s0 cos D + c0 sin D); j = 2 and 3 the same, negated.
  const bool odd = (r.j & 1) != 0;
  const Fixed base = sin_step<Fixed>(odd ? r.k : 128 - r.k);
  const Fixed other = sin_step<Fixed>(odd ? 128 - r.k : r.k);
  const bool other_negative = odd == r.d_negative;  // the sign of D' = -D (j even) or D (j odd)
  // Each word below 2^63: converted as a signed one, in one instruction.
  const double d = static_cast<double>(static_cast<std::int64_t>(r.dfix)) * 0x1p-62;
  const double z = d * d;
  const double big_w = z * (0.5 - z * (1.0 / 24.0 - z * (1.0 / 720.0)));
  const double w = z * (1.0 / 6.0 - z * (1.0 / 120.0));
  const double signed_d = other_negative ? -d : d;
  // In units of 2^-62: base W + other D' w, with base and other as the
  // whole numbers of the table.
  const double small = static_cast<double>(static_cast<std::int64_t>(base)) * big_w +
                       static_cast<double>(static_cast<std::int64_t>(other)) * signed_d * w;
  const auto other_d = static_cast<std::int64_t>(mul(other, r.dfix));
  const std::int64_t value = static_cast<std::int64_t>(base) + (other_negative ? -other_d : other_d) -
                             static_cast<std::int64_t>(small);
  return r.j == 1 || r.j == 2 ? -value : value;
}

inline QuickSinCos::QuickSinCos(double a) { quick_sin_cos(&a, this, 1); }

}  // namespace swirl
