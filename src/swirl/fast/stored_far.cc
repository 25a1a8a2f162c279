// The stored-angle tier's far form, for |q| > 2^-20: cos ang and sin ang
// in double after a reduction to quarter turns.
//
// ang is reduced to quarter turns with 2^-73 of 2/pi's bits (a reduced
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
#include "swirl/fast/cpu_features.h"
#include "swirl/fast/stored_angle_forms.h"
#include "swirl/store.h"

namespace swirl {

namespace {

constexpr double kEps = 0x1p-53;

// |x| (at least 3/4) = (4k + j) pi/2 + r with j in 0..3 and |r| <= pi/4
// (a little more where rounding puts it there), r within 1.2 2^-53 of the
// true remainder (below). |x| 2/pi is formed with 126 bits after the point
// (quarter_turn_product, two_over_pi.h; x = m 2^e), in two 64-bit words:
// the product holds the quadrant in bits 126 and 127 and the fraction
// below; the tail left out is under 2^-73. (A third word, for 2^-74, cost
// the module a third more of the reduction's products, in WebAssembly four
// 32-bit products each.)
void quarter_turns(double abs_x, int& j, double& r) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &abs_x, sizeof bits);
  const auto biased = static_cast<int>(bits >> 52);  // abs_x is normal: at least 3/4
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  const int e = biased - 1075;
  std::uint64_t p[2];
  quarter_turn_product<126, 2>(m, e, p);  // the carry: multiples of 4
  // The fraction's leading 64 bits (bits 62 to 125), as a signed fraction
  // about the nearest quarter turn.
  const std::uint64_t frac = p[1] << 2 | p[0] >> 62;
  j = static_cast<int>(p[1] >> 62);
  auto signed_frac = static_cast<std::int64_t>(frac);  // frac - 1 when frac >= 1/2
  if (signed_frac < 0) j = (j + 1) & 3;
  // r errs by at most 1.17 2^-53, the fraction f being at most 1/2 in size:
  // its 64 bits cut off 2^-64 (and 2^-73), pi/2 times that 2^-63.3; their
  // rounding to double 2^-55, pi/2 times that 0.39 2^-53; the double pi/2,
  // 6.1e-17 short, 0.28 2^-53 at |f| = 1/2; the product's rounding 2^-54
  // (|r| < 1). Followed step by step, at most 1.17 2^-53
  // (proofs/quarter_turns.g); measured against MPFR: at most 1.16 2^-53.
  r = static_cast<double>(signed_frac) * 0x1p-64 * 1.5707963267948966;
}

// What the far form's passes over a batch hand on, side by side in doubles
// so that the lanes' loops run in vectors.
struct FarLanes {
  double r[Batch::kSize];      // |ang| less its quarter turns
  double turns[Batch::kSize];  // how many, 0 to 3
  double sr[Batch::kSize], cr[Batch::kSize];
  // tx and ty as the nearest whole number and the rest, and the nearer
  // coordinate's distance from its whole number less e.
  double n_x[Batch::kSize], dist_x[Batch::kSize], n_y[Batch::kSize], dist_y[Batch::kSize];
  double slack[Batch::kSize];
};

// sin and cos of ang from its quarter turns and remainder, then the
// coordinates and how far they are decided. Free of branches, so that it
// runs in vector lanes: two doubles in WebAssembly's and SSE2's vectors,
// four in the copy for AVX2, which gives the same bits.
[[gnu::always_inline]] inline void far_lanes(const Batch& b, FarLanes& f) {
  const int n = b.count;
  for (int i = 0; i < n; ++i) sin_cos_small(f.r[i], f.sr[i], f.cr[i]);
  for (int i = 0; i < n; ++i) {
    // sin |ang| and cos ang from the quarter turns j: odd j swaps sin and
    // cos (cos turned to -sin), j of 2 or 3 negates both.
    const double j = f.turns[i];
    // Only choices and negations: clang keeps a loop whose loads are chosen
    // in scalars, and gcc one with arithmetic under a choice (which could
    // trap).
    const bool odd = (j == 1.0) | (j == 3.0);
    const bool turned = j >= 2.0;
    const double sr = f.sr[i], cr = f.cr[i];
    const double s0 = odd ? cr : sr;
    const double c0 = odd ? -sr : cr;
    const double sin_abs = turned ? -s0 : s0;
    const double cs = turned ? -c0 : c0;
    const double sn = b.ang[i] < 0 ? -sin_abs : sin_abs;
    const double rad = b.rad[i];
    const double tx = cs * rad;
    const double ty = sn * rad;
    // tx lies within 36 eps |rad| + eps |tx| of rad cos ang, and the
    // mapping's column within 2^-62 (|rad| + |tx| + 161) of rad cos ang +
    // 160; the 4 eps |rad| + 40 eps 200 beyond those cover the 2^-62 terms
    // (|tx| < 1.01 |rad|). The same for ty and the row. As proved by
    // proofs/far_entries.g, with every rounding of e's own evaluation: the
    // mapping's column lies within 0.91 e of tx + 160. So where tx lies
    // further than e from a whole number, the column truncates as tx + 160
    // does.
    const double e = 40.0 * kEps * (std::fabs(rad) + 200.0) + kEps * (std::fabs(tx) + std::fabs(ty));
    f.n_x[i] = nearest_whole(tx);
    f.n_y[i] = nearest_whole(ty);
    f.dist_x[i] = tx - f.n_x[i];
    f.dist_y[i] = ty - f.n_y[i];
    const double near_x = std::fabs(f.dist_x[i]);
    const double near_y = std::fabs(f.dist_y[i]);
    f.slack[i] = (near_x < near_y ? near_x : near_y) - e;
  }
}

void far_lanes_plain(const Batch& b, FarLanes& f) { far_lanes(b, f); }

#if defined(SWIRL_X86_KERNELS)
SWIRL_TARGET_AVX2 void far_lanes_avx2(const Batch& b, FarLanes& f) { far_lanes(b, f); }
#endif

// The truncation toward zero of centre + n + dist, n whole and |dist| < 1,
// as the mapping's low 16 bits.
std::int16_t truncated(int centre, double n, double dist) {
  const auto base = static_cast<std::int64_t>(n) + centre;
  const std::int64_t trunc = base > 0 || (base == 0 && dist > 0) ? base - (dist < 0) : base + (dist > 0);
  return low16(static_cast<std::uint64_t>(trunc));
}

}  // namespace

// The far form for a batch of pixels, in passes so that the series of the
// reduced angles and the coordinates are evaluated side by side: the
// reductions, sin and cos of ang within 36 eps each and the coordinates
// with their bound, then the entries.
void far_entries(Batch& b, bool avx2, Table& table, std::vector<int>& undecided) {
  FarLanes f;
  for (int i = 0; i < b.count; ++i) {
    // Where q is huge a pair's pixels mostly share their angle, or its
    // negation: the reduction of |ang| is then the one before.
    if (i > 0 && std::fabs(b.ang[i]) == std::fabs(b.ang[i - 1])) {
      f.r[i] = f.r[i - 1];
      f.turns[i] = f.turns[i - 1];
      continue;
    }
    f.r[i] = std::fabs(b.ang[i]);
    int j = 0;
    if (f.r[i] >= 0.75) quarter_turns(f.r[i], j, f.r[i]);
    f.turns[i] = j;
  }
#if defined(SWIRL_X86_KERNELS)
  avx2 ? far_lanes_avx2(b, f) : far_lanes_plain(b, f);
#else
  static_cast<void>(avx2);
  far_lanes_plain(b, f);
#endif
  for (int i = 0; i < b.count; ++i) {
    if (f.slack[i] > 0.0) {
      const std::int16_t nx = truncated(160, f.n_x[i], f.dist_x[i]);
      const std::int16_t ny = truncated(100, f.n_y[i], f.dist_y[i]);
      table[static_cast<std::size_t>(b.index[i])] = entry_of(nx, ny);
    } else {
      undecided.push_back(b.index[i]);
    }
  }
  b.count = 0;
}

}  // namespace swirl
