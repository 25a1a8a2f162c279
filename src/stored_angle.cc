// The second tier: for one pixel, the angle ang exactly as the mapping
// stores it, then its source coordinates with an error bound.
//
// The stored angle. rad and q = rad / cang are computed as the mapping
// computes them. The correctly rounded atan2 lies in a bracket [A_lo, A_hi]
// (the C library's atan2l of the first-quadrant distances, widened by its
// error bound, and turned into the pixel's quadrant with outward steps), and
// the stored angle is the double nearest to the 64-bit sum A + q. Both are
// monotone in A, so where the ends of the bracket give the same double, that
// is the mapping's ang. The true angle A lies in the bracket too.
//
// The coordinates. The mapping's column X_m = RN64(RN64(c rad) + 160), with c
// the correctly rounded cos ang, lies within 2^-62 (|rad| + |X|) of
// X* = rad cos(ang) + 160 (three roundings of 2^-64 relative each). Where a
// value X~ is known with |X~ - X*| <= e_X and lies further than
// e = e_X + 2^-62 (|rad| + |X~| + 1) from every integer, X_m truncates as X~
// does. X~ comes from one of two forms:
//  - near (|q| <= 2^-20): with phi = ang - A, tiny, the rotation
//    X* - 160 = (rad / r)(ox cos phi - oy sin phi), r = sqrt(ox^2 + oy^2),
//    is evaluated in 64-bit arithmetic at the middle of the bracket of phi,
//    with cos phi = 1 - phi^2/2 + phi^4/24 and sin phi = phi - phi^3/6
//    (remainders below 2^-100). Its seven roundings (k = rad / r, the two
//    products, the difference, the product with k, and those inside cos phi
//    and sin phi, which are near 1 and tiny) are each below 2^-64 (|rad| + 1),
//    under 2^-61 (|rad| + 1) in all; with 2^-61 (|rad| + 80.5) for the
//    mapping's own, e_X + 2^-62 (|rad| + |X| + 1) stays below
//    2^-61 (2.5 |rad| + 90). The width w of phi's bracket moves X* by at most
//    (rad / r)(|oy| + |ox| |phi|) w. This decides the entries whose
//    coordinates lie within 1e-13 of an integer, as a twist divisor near
//    infinity leaves them, unless the rounding of ang puts them within about
//    1e-16.
//  - far: cos ang and sin ang in double: ang is reduced to quarter turns
//    with 2^-74 of 2/pi's bits (a reduced angle within 2^-53 of the true
//    one) and sin_cos_small (32 eps) is taken of the remainder, so each is
//    within 36 eps; the product and the sum add eps (|rad| + |X|). This
//    decides the entries of strong twists, where the double evaluation's
//    bound must allow for the rounding of ang to double, which this takes
//    exactly.
#include "stored_angle.h"

#include <cmath>
#include <cstring>

#include "correct_round.h"
#include "ext64.h"
#include "sin_cos_small.h"
#include "table_file.h"
#include "two_over_pi.h"

namespace swirl {

namespace {

constexpr double kEps = 0x1p-53;

// pi rounded to a 64-bit significand.
const Ext kPi64 = make_ext(false, 0xC90FDAA22168C235u, -62);

// |x| (at least 3/4) = (4k + j) pi/2 + r with j in 0..3 and |r| <= pi/4
// (a little more where rounding puts it there), r within 2^-53 of the true
// remainder. |x| 2/pi is formed from the bits of 2/pi from e - 1 to e + 127
// (x = m 2^e): the product y = m T 2^-127 holds the quadrant in bits 127 and
// 128 and the fraction below; the bits left out add under 2^-74.
void quarter_turns(double abs_x, int& j, double& r) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &abs_x, sizeof bits);
  const auto biased = static_cast<int>(bits >> 52);  // abs_x is normal: at least 3/4
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  const int e = biased - 1075;
  const int i_lo = e - 1 > 1 ? e - 1 : 1;
  const int i_hi = e + 127;
  std::uint64_t t[3];
  two_over_pi_window(i_lo, i_hi, t, 3);
  const u128 p0 = u128{t[0]} * m;
  const u128 p1 = u128{t[1]} * m + static_cast<std::uint64_t>(p0 >> 64);
  const u128 p2 = u128{t[2]} * m + static_cast<std::uint64_t>(p1 >> 64);
  const auto mid = static_cast<std::uint64_t>(p1);  // bits 64 to 127
  const auto top = static_cast<std::uint64_t>(p2);  // bits 128 up
  // The fraction's leading 64 bits (bits 63 to 126), as a signed fraction
  // about the nearest quarter turn.
  const std::uint64_t frac = mid << 1 | static_cast<std::uint64_t>(p0) >> 63;
  j = static_cast<int>((mid >> 63 | top << 1) & 3);
  auto signed_frac = static_cast<std::int64_t>(frac);  // frac - 1 when frac >= 1/2
  if (signed_frac < 0) j = (j + 1) & 3;
  r = static_cast<double>(signed_frac) * 0x1p-64 * 1.5707963267948966;
}

// The truncation toward zero of centre + t, t = n + dist with n whole and
// |dist| < 1, as the mapping's low 16 bits, when |dist| > e.
bool certain(int centre, double n, double dist, double e, std::int16_t& out) {
  if (!(std::fabs(dist) > e)) return false;
  const auto base = static_cast<std::int64_t>(n) + centre;
  const std::int64_t trunc = base > 0 || (base == 0 && dist > 0) ? base - (dist < 0) : base + (dist > 0);
  out = low16(static_cast<std::uint64_t>(trunc));
  return true;
}

// The whole number nearest to d (|d| < 2^51), without a library call:
// adding 1.5 2^52 leaves no bits below the point, rounding to nearest.
double nearest_whole(double d) {
  constexpr double kShift = 0x1.8p52;
  return (d + kShift) - kShift;
}

// t as a whole number n and the rest, exactly (Sterbenz: t and n are within
// a factor of two where n is not 0).
void split(const Ext& t, double& n, double& dist) {
  double d = 0.0;
  store(t, d);
  n = nearest_whole(d);
  store(t + -Ext(n), dist);
}

// What one pair of distances (|ox|, |oy|) shares among its four pixels. The
// bracket of atan2(oy, ox) follows from that of the first-quadrant angle
// theta: theta, -theta, pi - theta or theta - pi. pi - theta is within 2^-62
// of its 64-bit rounding with the rounded pi; moving each end out by 2^-61
// (rounded: at least 2^-61 - 2^-63, as the ends lie between pi/2 and 4,
// where the last place is at most 2^-62) covers that.
struct Pair {
  double rad = 0.0;
  Ext q{};          // rad / cang
  double q_abs = 0.0;
  Ext k{};          // rad / r
  Bracket theta{};  // atan2(|oy|, |ox|)
  Bracket turned{};  // pi - theta
};

class Pixels {
 public:
  // Pairs are kept for reuse only when many pixels are to be decided: the
  // cache takes longer to clear than a few pixels take to compute.
  Pixels(const Params& p, std::size_t pixels) : p_(p) {
    if (pixels > 2000) {
      pairs_.resize(161 * 101);
      known_.assign(161 * 101, 0);
    }
  }

  // decided: noff is the entry. far: ang and rad are the pixel's, for
  // far_entries. undecided: left to the exact mapping.
  enum class Verdict { decided, far, undecided };

  Verdict decide(int x, int y, std::uint16_t& noff, double& ang_out, double& rad_out) {
    const double ox = x - 160.0;
    const double oy = y - 100.0;
    const Pair& pair = pair_of(std::fabs(ox), std::fabs(oy));
    const double rad = pair.rad;
    Bracket a = ox < 0 ? pair.turned : pair.theta;
    if (oy < 0) a = {-a.hi, -a.lo};
    // A sum beyond double's range is the overflow fault: the exact mapping
    // reports it, in file order.
    double ang = 0.0, ang_hi = 0.0;
    if (store(a.lo + pair.q, ang) != Fault::none || store(a.hi + pair.q, ang_hi) != Fault::none) {
      return Verdict::undecided;
    }
    if (std::memcmp(&ang, &ang_hi, sizeof ang) != 0) return Verdict::undecided;

    std::int16_t nx = 0, ny = 0;
    if (pair.q_abs <= 0x1p-20) {
      const Ext phi_lo = Ext(ang) + -a.hi;
      const Ext phi_hi = Ext(ang) + -a.lo;
      const Ext phi = (phi_lo + phi_hi) * Ext(0.5);
      const Ext phi2 = phi * phi;
      const Ext cos_phi = Ext(1.0) + -(phi2 * Ext(0.5)) + phi2 * phi2 * Ext(1.0 / 24.0);
      const Ext sin_phi = phi + -(phi2 * phi * Ext(1.0 / 6.0));
      const Ext tx = pair.k * (Ext(ox) * cos_phi + -(Ext(oy) * sin_phi));
      const Ext ty = pair.k * (Ext(oy) * cos_phi + Ext(ox) * sin_phi);
      double w = 0.0, abs_phi = 0.0, kd = 0.0;
      store(phi_hi + -phi_lo, w);
      store(phi, abs_phi);
      store(pair.k, kd);
      abs_phi = std::fabs(abs_phi) + w;
      const double common = 0x1p-61 * (2.5 * std::fabs(rad) + 90.0);
      const double ex = common + std::fabs(kd) * (std::fabs(oy) + std::fabs(ox) * abs_phi) * w;
      const double ey = common + std::fabs(kd) * (std::fabs(ox) + std::fabs(oy) * abs_phi) * w;
      double n = 0.0, dist = 0.0;
      split(tx, n, dist);
      if (!certain(160, n, dist, ex, nx)) return Verdict::undecided;
      split(ty, n, dist);
      if (!certain(100, n, dist, ey, ny)) return Verdict::undecided;
    } else {
      ang_out = ang;
      rad_out = rad;
      return Verdict::far;
    }
    noff = entry_of(nx, ny);
    return Verdict::decided;
  }

 private:
  // rad and q as the mapping computes them, and the brackets of the angle,
  // once for each pair.
  const Pair& pair_of(double ax, double ay) {
    const auto i = static_cast<std::size_t>(ay * 161 + ax);
    Pair& pair = pairs_.empty() ? scratch_ : pairs_[i];
    if (pairs_.empty() || !known_[i]) {
      const double s = ax * ax + ay * ay;
      store(sqrt_ext(s) + Ext(p_.crad), pair.rad);  // cannot overflow: crad is moderate
      pair.q = Ext(pair.rad) / Ext(p_.cang);
      if (store(pair.q, pair.q_abs) != Fault::none) pair.q_abs = HUGE_VAL;
      pair.q_abs = std::fabs(pair.q_abs);
      pair.k = Ext(pair.rad) / sqrt_ext(s);
      if (pair.q_abs >= 0x1p20) {
        // The sum's last place is at least 2^-32: the double atan2, within
        // an ulp (2^-52 here), widened by 2^-49 is bracket enough, and
        // rounding its ends moves them by under 2^-62.
        const double t = std::atan2(ay, ax);
        pair.theta = {Ext(t) + Ext(-0x1p-49), Ext(t) + Ext(0x1p-49)};
        pair.turned = {kPi64 + -Ext(t) + Ext(-0x1p-49), kPi64 + -Ext(t) + Ext(0x1p-49)};
      } else {
        pair.theta = atan2_bracket(ay, ax);
        pair.turned = {kPi64 + -pair.theta.hi + Ext(-0x1p-61), kPi64 + -pair.theta.lo + Ext(0x1p-61)};
      }
      if (!pairs_.empty()) known_[i] = 1;
    }
    return pair;
  }

  Params p_;
  std::vector<Pair> pairs_;
  std::vector<char> known_;
  Pair scratch_;
};

// The far form for a batch of pixels, in passes so that the series of the
// reduced angles are evaluated side by side: sin and cos of ang within
// 36 eps each, then the coordinates with their bound.
struct FarBatch {
  static constexpr int kSize = 256;
  int count = 0;
  int index[kSize];
  double ang[kSize];
  double rad[kSize];
};

void far_entries(const FarBatch& b, Table& table, std::vector<int>& undecided) {
  int j[FarBatch::kSize];
  double r[FarBatch::kSize], sr[FarBatch::kSize], cr[FarBatch::kSize];
  for (int i = 0; i < b.count; ++i) {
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
    const double e = 40.0 * kEps * (std::fabs(rad) + 200.0) + kEps * (std::fabs(tx) + std::fabs(ty));
    const double n_x = nearest_whole(tx);
    const double n_y = nearest_whole(ty);
    std::int16_t nx = 0, ny = 0;
    if (certain(160, n_x, tx - n_x, e, nx) && certain(100, n_y, ty - n_y, e, ny)) {
      table[static_cast<std::size_t>(b.index[i])] = entry_of(nx, ny);
    } else {
      undecided.push_back(b.index[i]);
    }
  }
}

}  // namespace

void decide_by_stored_angle(const Params& params, Table& table, std::vector<int>& undecided) {
  Pixels pixels(params, undecided.size());
  std::vector<int> rest;
  FarBatch far;
  for (const int index : undecided) {
    const int x = entry_column(index);
    const int y = entry_row(index);
    std::uint16_t noff = 0;
    double ang = 0.0, rad = 0.0;
    const auto verdict = x == 160 && y == 100 ? Pixels::Verdict::undecided : pixels.decide(x, y, noff, ang, rad);
    if (verdict == Pixels::Verdict::decided) {
      table[static_cast<std::size_t>(index)] = noff;
    } else if (verdict == Pixels::Verdict::undecided) {
      rest.push_back(index);
    } else {
      far.index[far.count] = index;
      far.ang[far.count] = ang;
      far.rad[far.count] = rad;
      if (++far.count == FarBatch::kSize) {
        far_entries(far, table, rest);
        far.count = 0;
      }
    }
  }
  far_entries(far, table, rest);
  undecided.swap(rest);
}

}  // namespace swirl
