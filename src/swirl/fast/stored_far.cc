// The stored-angle tier's far form, for |q| > 2^-20: cos ang and sin ang
// in double after a reduction to quarter turns.
//
// ang is reduced to quarter turns with 2^-74 of 2/pi's bits (a reduced
// angle within 1.2 eps of the true one, quarter_turns) and sin_cos_small
// (32 eps) is taken of the remainder, so each is within 33.2 eps, counted
// as 36 eps; the product and the sum add eps (|rad| + |X|). The
// mapping's column X_m = RN64(RN64(c rad) + 160), with c the correctly
// rounded cos ang, lies within 2^-62 (|rad| + |X|) of rad cos(ang) + 160
// (three roundings of 2^-64 relative each). This decides the entries of
// strong twists, where the rotation tier's bound must allow for the
// rounding of ang to double, which this takes exactly.
#include <cmath>
#include <cstring>

#include "numeric/ext64.h"
#include "numeric/sin_cos_small.h"
#include "numeric/two_over_pi.h"
#include "swirl/fast/stored_angle_forms.h"
#include "swirl/store.h"

namespace swirl {

namespace {

constexpr double kEps = 0x1p-53;

// |x| (at least 3/4) = (4k + j) pi/2 + r with j in 0..3 and |r| <= pi/4
// (a little more where rounding puts it there), r within 1.2 2^-53 of the
// true remainder (below). |x| 2/pi is formed with 127 bits after the point
// (quarter_turn_product, two_over_pi.h; x = m 2^e): the product holds the
// quadrant in bits 127 and 128 and the fraction below; the tail left out
// is under 2^-74.
void quarter_turns(double abs_x, int& j, double& r) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &abs_x, sizeof bits);
  const auto biased = static_cast<int>(bits >> 52);  // abs_x is normal: at least 3/4
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  const int e = biased - 1075;
  std::uint64_t p[3];
  quarter_turn_product<127, 3>(m, e, p);  // the carry: multiples of 4
  const std::uint64_t mid = p[1];  // bits 64 to 127
  const std::uint64_t top = p[2];  // bits 128 up
  // The fraction's leading 64 bits (bits 63 to 126), as a signed fraction
  // about the nearest quarter turn.
  const std::uint64_t frac = mid << 1 | p[0] >> 63;
  j = static_cast<int>((mid >> 63 | top << 1) & 3);
  auto signed_frac = static_cast<std::int64_t>(frac);  // frac - 1 when frac >= 1/2
  if (signed_frac < 0) j = (j + 1) & 3;
  // r errs by at most 1.17 2^-53, the fraction f being at most 1/2 in size:
  // its 64 bits cut off 2^-64 (and 2^-74), pi/2 times that 2^-63.3; their
  // rounding to double 2^-55, pi/2 times that 0.39 2^-53; the double pi/2,
  // 6.1e-17 short, 0.28 2^-53 at |f| = 1/2; the product's rounding 2^-54
  // (|r| < 1). Followed step by step, at most 1.17 2^-53
  // (proofs/quarter_turns.g); measured against MPFR: at most 1.16 2^-53.
  r = static_cast<double>(signed_frac) * 0x1p-64 * 1.5707963267948966;
}

// The truncation toward zero of centre + t, t = n + dist with n whole and
// |dist| < 1, as the mapping's low 16 bits, when |dist| > e.
bool decided(int centre, double n, double dist, double e, std::int16_t& out) {
  if (!(std::fabs(dist) > e)) return false;
  const auto base = static_cast<std::int64_t>(n) + centre;
  const std::int64_t trunc = base > 0 || (base == 0 && dist > 0) ? base - (dist < 0) : base + (dist > 0);
  out = low16(static_cast<std::uint64_t>(trunc));
  return true;
}

}  // namespace

// The far form for a batch of pixels, in passes so that the series of the
// reduced angles are evaluated side by side: sin and cos of ang within
// 36 eps each, then the coordinates with their bound.
void far_entries(Batch& b, Table& table, std::vector<int>& undecided) {
  int j[Batch::kSize];
  double r[Batch::kSize], sr[Batch::kSize], cr[Batch::kSize];
  for (int i = 0; i < b.count; ++i) {
    // Where q is huge a pair's pixels mostly share their angle, or its
    // negation: the reduction of |ang| is then the one before.
    if (i > 0 && std::fabs(b.ang[i]) == std::fabs(b.ang[i - 1])) {
      r[i] = r[i - 1];
      j[i] = j[i - 1];
      continue;
    }
    r[i] = std::fabs(b.ang[i]);
    j[i] = 0;
    if (r[i] >= 0.75) quarter_turns(r[i], j[i], r[i]);
  }
  for (int i = 0; i < b.count; ++i) sin_cos_small(r[i], sr[i], cr[i]);
  for (int i = 0; i < b.count; ++i) {
    const int q = j[i];
    const double sin_abs = q == 0 ? sr[i] : q == 1 ? cr[i] : q == 2 ? -sr[i] : -cr[i];
    const double cs = q == 0 ? cr[i] : q == 1 ? -sr[i] : q == 2 ? -cr[i] : sr[i];
    const double sn = b.ang[i] < 0 ? -sin_abs : sin_abs;
    const double rad = b.rad[i];
    const double tx = cs * rad;
    const double ty = sn * rad;
    // tx lies within 36 eps |rad| + eps |tx| of rad cos ang, and the
    // mapping's column within 2^-62 (|rad| + |tx| + 161) of rad cos ang +
    // 160; the 4 eps |rad| + 40 eps 200 beyond those cover the 2^-62 terms
    // (|tx| < 1.01 |rad|). The same for ty and the row. As proved by
    // proofs/far_entries.g, with every rounding of e's own evaluation: the
    // mapping's column lies within 0.91 e of tx + 160.
    const double e = 40.0 * kEps * (std::fabs(rad) + 200.0) + kEps * (std::fabs(tx) + std::fabs(ty));
    const double n_x = nearest_whole(tx);
    const double n_y = nearest_whole(ty);
    std::int16_t nx = 0, ny = 0;
    if (decided(160, n_x, tx - n_x, e, nx) && decided(100, n_y, ty - n_y, e, ny)) {
      table[static_cast<std::size_t>(b.index[i])] = entry_of(nx, ny);
    } else {
      undecided.push_back(b.index[i]);
    }
  }
  b.count = 0;
}

}  // namespace swirl
