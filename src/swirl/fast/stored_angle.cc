// The stored-angle tier, the second of the fast tiers: for one pixel, the
// angle ang exactly as the mapping stores it, then its source coordinates
// by one of two forms.
//
// The stored angle. rad and q = rad / cang are computed as the mapping
// computes them, and the correctly rounded atan2 A comes from the table of
// pixel directions, so ang = RN53(RN64(A + q)) is the mapping's own.
//
// The coordinates come from one of two forms: the near form
// (stored_near.cc) where |q| <= 2^-20, the far form (stored_far.cc) beyond.
#include "swirl/fast/stored_angle.h"

#include <cmath>
#include <cstdlib>

#include "numeric/double_double.h"
#include "numeric/ext64.h"
#include "numeric/whole_to_double.h"
#include "swirl/directions.h"
#include "swirl/fast/cpu_features.h"
#include "swirl/fast/stored_angle_forms.h"
#include "swirl/mapping.h"
#include "swirl/pixel_roots.h"
#include "swirl/store.h"

namespace swirl {

namespace {

// 1 / sqrt(s) for a whole s > 0 as hi + lo within 2^-102 relative: u1 from
// double sqrt and division (within 2^-52), then one Newton iteration,
// u = u1 + u1 t / 2 with t = 1 - s u1^2 (about 2^-51; formed exactly but
// for roundings below 2^-102, the term 3 t^2 / 8 left out). For s up to
// 160^2 + 100^2, proofs/inverse_root.g proves 0.79 2^-102.
DoubleDouble inverse_root(double s) {
  const double u1 = 1.0 / std::sqrt(s);
  double p = 0.0, pe = 0.0, m = 0.0, me = 0.0;
  two_product(u1, u1, p, pe);
  two_product(p, s, m, me);
  const double t = ((1.0 - m) - me) - pe * s;  // 1 - m is exact: m is within 2^-50 of 1
  return {u1, u1 * t * 0.5};
}

// k u for a whole k from 0 to 160: the product with the larger part exact.
// For u = inverse_root(s) and k <= sqrt(s), within 0.52 2^-101 of
// k / sqrt(s), its low part at most 0.76 2^-51 (proofs/inverse_root.g).
DoubleDouble times(double k, const DoubleDouble& u) {
  DoubleDouble r;
  two_product(k, u.hi, r.hi, r.lo);
  r.lo += k * u.lo;
  return r;
}

// What one pair of distances (|ox|, |oy|) shares among its four pixels: rad
// and q as the mapping computes them, the direction theta and its turn
// pi - theta with their 64-bit roundings, and for the near form
// cos theta = |ox| / r and sin theta = |oy| / r.
struct Pair {
  double rad = 0.0;
  Ext q{};  // rad / cang
  double q_abs = 0.0;
  DoubleDouble turn[2];  // theta, pi - theta
  Ext rounded[2]{};
  // Where q is zero (an infinite cang), ang is the direction's rounding
  // to double: the pixel's own, or its negation, for each of the turns.
  bool q_zero = false;
  double stored[2] = {0.0, 0.0};
  DoubleDouble cos_theta, sin_theta;
};

class Pixels {
 public:
  explicit Pixels(const Params& p) : p_(p) {}

  enum class Form { near, far, none };

  // Which form takes the pixel, with what it needs added to that form's
  // batch; none leaves it to the exact mapping.
  Form add(int index, Batch& near, Batch& far) {
    const int x = entry_column(index);
    const int y = entry_row(index);
    if (is_centre(x, y)) return Form::none;  // the centre carries an angle
    const double ox = x - 160.0;
    const double oy = y - 100.0;
    const Pair& pair = pair_of(std::abs(x - 160), std::abs(y - 100));
    // The direction in the pixel's quadrant: theta, pi - theta, or either negated.
    const int turned = ox < 0;
    DoubleDouble theta = pair.turn[turned];
    Ext a = pair.rounded[turned];
    if (oy < 0) {
      theta = negated(theta);
      a = -a;
    }
    // A sum beyond double's range is the overflow fault: the exact mapping
    // reports it, in file order. A zero q adds nothing to a nonzero
    // direction, and the rounding to double is symmetric about zero.
    double ang = 0.0;
    if (pair.q_zero && pair.stored[turned] != 0.0) {
      ang = oy < 0 ? -pair.stored[turned] : pair.stored[turned];
    } else if (ang_of(a, pair.q, ang) != Fault::none) {
      return Form::none;
    }
    Batch& b = pair.q_abs > 0x1p-20 ? far : near;
    const int i = b.count;
    b.index[i] = index;
    b.ang[i] = ang;
    b.rad[i] = pair.rad;
    if (&b == &far) return Form::far;
    const DoubleDouble cos_t = ox < 0 ? negated(pair.cos_theta) : pair.cos_theta;
    const DoubleDouble sin_t = oy < 0 ? negated(pair.sin_theta) : pair.sin_theta;
    b.theta_hi[i] = theta.hi;
    b.theta_lo[i] = theta.lo;
    b.cos_hi[i] = cos_t.hi;
    b.cos_lo[i] = cos_t.lo;
    b.sin_hi[i] = sin_t.hi;
    b.sin_lo[i] = sin_t.lo;
    return Form::near;
  }

  // The four pixels of one pair at once where the list holds them in the
  // rotation tier's order, (+ax, +ay), (+ax, -ay), (-ax, +ay), (-ax, -ay),
  // at first: the pair found and its shared values written once, without
  // a choice per pixel. Adds nothing and returns none where the list does
  // not hold them so, or where a pixel's sum is the overflow fault, for
  // add to take them one by one.
  Form add_pair(const int* index, Batch& near, Batch& far) {
    const int ax = entry_column(index[0]) - 160;
    const int ay = entry_row(index[0]) - 100;
    if (ax < 1 || ax > 159 || ay < 1 || ay > 99 || index[1] != entry_index(160 + ax, 100 - ay) ||
        index[2] != entry_index(160 - ax, 100 + ay) || index[3] != entry_index(160 - ax, 100 - ay)) {
      return Form::none;
    }
    const Pair& pair = pair_of(ax, ay);
    double ang[4];
    if (pair.q_zero) {
      // Below pi and nonzero, as ay >= 1.
      ang[0] = pair.stored[0];
      ang[1] = -pair.stored[0];
      ang[2] = pair.stored[1];
      ang[3] = -pair.stored[1];
    } else if (ang_of(pair.rounded[0], pair.q, ang[0]) != Fault::none ||
               ang_of(-pair.rounded[0], pair.q, ang[1]) != Fault::none ||
               ang_of(pair.rounded[1], pair.q, ang[2]) != Fault::none ||
               ang_of(-pair.rounded[1], pair.q, ang[3]) != Fault::none) {
      return Form::none;
    }
    Batch& b = pair.q_abs > 0x1p-20 ? far : near;
    const int k = b.count;
    for (int j = 0; j < 4; ++j) {
      b.index[k + j] = index[j];
      b.ang[k + j] = ang[j];
      b.rad[k + j] = pair.rad;
    }
    if (&b == &far) return Form::far;
    // Negation as a product by -1, exact: theta and sin negated below the
    // centre row (j odd), cos left of the centre column (j >= 2).
    for (int j = 0; j < 4; ++j) {
      const DoubleDouble& theta = pair.turn[j >> 1];
      const double below = (j & 1) != 0 ? -1.0 : 1.0;
      const double left = j >= 2 ? -1.0 : 1.0;
      b.theta_hi[k + j] = below * theta.hi;
      b.theta_lo[k + j] = below * theta.lo;
      b.cos_hi[k + j] = left * pair.cos_theta.hi;
      b.cos_lo[k + j] = left * pair.cos_theta.lo;
      b.sin_hi[k + j] = below * pair.sin_theta.hi;
      b.sin_lo[k + j] = below * pair.sin_theta.lo;
    }
    return Form::near;
  }

 private:
  // The undecided entries come pair by pair, so the last pair is kept.
  const Pair& pair_of(int ax, int ay) {
    if (ax == ax_ && ay == ay_) return pair_;
    ax_ = ax;
    ay_ = ay;
    Pair& pair = pair_;
    const double s = small_whole_to_double(ax * ax + ay * ay);  // through its bits (whole_to_double.h)
    store_sum(pixel_root(ax, ay), Ext(p_.crad), pair.rad);  // rad_of(s, crad); cannot overflow: crad is moderate
    pair.q = q_of(pair.rad, p_.cang);
    if (store(pair.q, pair.q_abs) != Fault::none) pair.q_abs = HUGE_VAL;
    pair.q_abs = std::fabs(pair.q_abs);
    pair.turn[0] = kFirstQuadrant[ay][ax];
    pair.turn[1] = ax == 0 ? pair.turn[0] : turned(pair.turn[0]);  // direction(ay, -ax), without its conversions
    pair.rounded[0] = rounded_direction(pair.turn[0]);
    pair.rounded[1] = rounded_direction(pair.turn[1]);
    pair.q_zero = pair.q == Ext(0.0) || pair.q == Ext(-0.0);
    if (pair.q_zero) {
      store(pair.rounded[0], pair.stored[0]);  // below pi: no overflow
      store(pair.rounded[1], pair.stored[1]);
    }
    if (pair.q_abs <= 0x1p-20) {
      const DoubleDouble u = inverse_root(s);
      pair.cos_theta = times(ax, u);
      pair.sin_theta = times(ay, u);
    }
    return pair;
  }

  Params p_;
  int ax_ = -1;
  int ay_ = -1;
  Pair pair_;
};

}  // namespace

void stored_angle_tier(const Params& params, Table& table, std::vector<int>& undecided) {
  const bool fused = has_avx2_fma();
  const bool avx2 = supports(Vectors::avx2);
  Pixels pixels(params);
  std::vector<int> rest;
  // Left uninitialised but for their counts, so that only the pages used
  // are ever touched: for most parameters none.
  Batch near;
  Batch far;
  // Each batch is passed on once fewer than four places remain, so that a
  // whole pair always fits.
  const auto added = [&](Pixels::Form form, int count) {
    switch (form) {
      case Pixels::Form::none:
        break;
      case Pixels::Form::near:
        if ((near.count += count) > Batch::kSize - 4) near_entries(near, fused, table, rest);
        break;
      case Pixels::Form::far:
        if ((far.count += count) > Batch::kSize - 4) far_entries(far, avx2, table, rest);
        break;
    }
  };
  const std::size_t n = undecided.size();
  std::size_t i = 0;
  while (i < n) {
    if (i + 4 <= n) {
      const Pixels::Form form = pixels.add_pair(&undecided[i], near, far);
      if (form != Pixels::Form::none) {
        added(form, 4);
        i += 4;
        continue;
      }
    }
    const int index = undecided[i++];
    const Pixels::Form form = pixels.add(index, near, far);
    if (form == Pixels::Form::none) rest.push_back(index);
    added(form, 1);
  }
  near_entries(near, fused, table, rest);
  far_entries(far, avx2, table, rest);
  undecided.swap(rest);
}

}  // namespace swirl
