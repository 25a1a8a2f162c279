// The rotation tier's margin, seen at its edge: each case puts many source
// coordinates (their true values, from MPFR) within a few times the row's
// bound e of a whole number, beside their own pixels, the last column and
// row, 0 and the 16-bit wrap, for no twist, weak ones and strong ones. The tier must leave every entry with a
// coordinate within 0.9 e of a whole number undecided (its own error being
// far below the rest, 0.1 e), and every entry it decides must be the
// definition's. A margin cut short lets the first through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "swirl/fast/rotation.h"
#include "swirl/geometry.h"

#ifdef SWIRL_HAVE_MPFR
#include "definition_mpfr.h"
#include "mpfr_number.h"
#endif

namespace swirl {
namespace {

#ifdef SWIRL_HAVE_MPFR

constexpr double kInf = std::numeric_limits<double>::infinity();

// The row's bound e as proofs/rotation_row.g covers it: 2 eps (Rad (2 (pi +
// Rad / |cang|) + 4 M / |cang|) + 60 M + 170), Rad = r + |crad| and
// M = Rad + r + 1 at the row's largest distance r (ax = 160).
double row_bound(int ay, double cang, double crad) {
  const double eps = 0x1p-53;
  const double r = std::sqrt(160.0 * 160.0 + ay * ay);
  const double rad = r + std::fabs(crad);
  const double m = rad + r + 1.0;
  const double w = 1.0 / std::fabs(cang);
  return 2.0 * eps * (rad * (2.0 * (3.14159265358979 + rad * w) + 4.0 * m * w) + 60.0 * m + 170.0);
}

// The smaller distance from the true source coordinates of offsets
// (ox, oy) to a whole number: rad cos(ang) + 160 for the column and
// rad sin(ang) + 100 for the row, with ang = atan2(oy, ox) + rad / cang and
// rad = sqrt(ox^2 + oy^2) + crad, at 200 bits.
double distance_to_whole(int ox, int oy, double cang, double crad) {
  Mp rad(200), ang(200), t(200), y(200), x(200), c(200), s(200);
  mpfr_set_si(t.get(), ox * ox + oy * oy, MPFR_RNDN);
  mpfr_sqrt(rad.get(), t.get(), MPFR_RNDN);
  mpfr_add_d(rad.get(), rad.get(), crad, MPFR_RNDN);
  mpfr_set_si(y.get(), oy, MPFR_RNDN);
  mpfr_set_si(x.get(), ox, MPFR_RNDN);
  mpfr_atan2(ang.get(), y.get(), x.get(), MPFR_RNDN);
  mpfr_div_d(t.get(), rad.get(), cang, MPFR_RNDN);  // 0 for an infinite cang
  mpfr_add(ang.get(), ang.get(), t.get(), MPFR_RNDN);
  mpfr_sin_cos(s.get(), c.get(), ang.get(), MPFR_RNDN);
  double d = 1.0;
  for (mpfr_ptr v : {c.get(), s.get()}) {
    mpfr_mul(v, v, rad.get(), MPFR_RNDN);
    mpfr_round(x.get(), v);
    mpfr_sub(v, v, x.get(), MPFR_RNDN);
    d = std::min(d, std::fabs(mpfr_get_d(v, MPFR_RNDN)));
  }
  return d;
}

struct MarginCase {
  const char* name;
  double cang;
  double crad;
};

// With no twist every source lies ox crad / r and oy crad / r from its own
// pixel's offsets, spread from 0 to |crad|; e is about 1e-11 there. At
// crad = 5 2^16 the pixels at distance 5 2^k have sources a whole number of
// wraps beyond their own, within 0.6 and 0.8 of the 5e-9 added (e about 4.8e-9).
//
// A strong twist (|q| from 10^5 to 10^7) makes the bound mostly its term in
// M / |cang|, 8 eps Rad M / |cang|: 4/5 of it with crad 0, 2/3 at the wrap.
// cang = 2 / (pi g) (1 + tau) turns each ring of whole rad by g rad
// quarter turns, less g rad tau pi / 2: the sources of the pixels on the
// axes and of the like of (3, 4) lie beside whole numbers, g rad^2 tau pi / 2
// from them, at fractions of e spread by rad. g = 1000 and -1001 (every
// quarter turn) with tau 2.9e-15; crad 60 puts the sources of (100, 0) and
// (0, 40) at the last column and row (g = 1000, tau 2.2e-15); crad 65276 that
// of (100, 0) at column 65536 (g = 64, tau 1e-15, e about 5.7e-4).
constexpr MarginCase kMarginCases[] = {
    {"beside each pixel's own offsets, above", kInf, 2e-11},
    {"beside each pixel's own offsets, below", -kInf, -2e-11},
    {"beside them, a weak twist", 0x1p52, 1.5e-11},
    {"beside them, a weak twist the other way", -0x1p52, -1.5e-11},
    {"the 16-bit wrap", kInf, 5 * 65536.0 + 5e-9},
    {"quarter turns on the whole rings, a strong twist", 0x1.4dc5a8d185ab3p-11, 0.0},
    {"quarter turns on the whole rings, a strong twist the other way", -0x1.4d704c94f50a3p-11, 0.0},
    {"the last column and row, a strong twist", 0x1.4dc5a8d185aafp-11, 60.0},
    {"the 16-bit wrap, a strong twist", 0x1.45f306dc9c888p-7, 65276.0},
};

TEST(RotationMargin, LeavesEveryCoordinateWithinTheBoundUndecided) {
  for (const MarginCase& c : kMarginCases) {
    const Params p{c.cang, c.crad};
    ASSERT_TRUE(rotation_tier_applies(p)) << c.name;
    Table table{};
    std::vector<int> undecided;
    rotation_tier(p, table, undecided, Vectors::plain);
    std::vector<bool> listed(kEntries, false);
    for (int i : undecided) listed[static_cast<std::size_t>(i)] = true;
    const definition::DefinedTable want = definition::define_table(c.cang, c.crad);
    ASSERT_EQ(want.fault, "") << c.name;
    int near = 0;     // entries with a coordinate within 0.9 e
    int inside = 0;   // of which within 0.9 e but not within e / 4
    int decided = 0;  // of which the tier decided
    std::string first;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int ox = x - kCentreColumn;
        const int oy = y - kCentreRow;
        const auto index = static_cast<std::size_t>(entry_index(x, y));
        if (!listed[index]) {
          ASSERT_EQ(table[index], want.entries[index]) << c.name << ": pixel " << x << ", " << y << " decided wrongly";
        }
        if (ox == 0 && oy == 0) continue;
        const double e = row_bound(std::abs(oy), c.cang, c.crad);
        const double d = distance_to_whole(ox, oy, c.cang, c.crad);
        if (d >= 0.9 * e) continue;
        ++near;
        inside += d > e / 4;
        if (!listed[index] && decided++ == 0) {
          first = "pixel " + std::to_string(x) + ", " + std::to_string(y) + ", a coordinate " + std::to_string(d / e) +
                  " e from a whole number";
        }
      }
    }
    EXPECT_EQ(decided, 0) << c.name << ": " << decided << " of " << near
                          << " entries within 0.9 e of a whole number decided; the first " << first;
    EXPECT_GT(inside, 0) << c.name << ": no coordinate between e / 4 and 0.9 e of a whole number (" << near
                         << " nearer)";
  }
}

#else

TEST(RotationMargin, NeedsMpfr) { GTEST_SKIP() << "GNU MPFR (libmpfr-dev) not found: nothing to check against"; }

#endif

}  // namespace
}  // namespace swirl
