// The stored-angle tier's far form, its margin seen at its edge: each case
// puts a source coordinate (its true value, from MPFR) at fractions of the
// far form's bound e = 40 eps (|rad| + 200) + eps (|tx| + |ty|) on both
// sides of a whole number, for pixels made up of a stored angle and
// radius alone, which is all the form takes. The form's own error is far
// below e there (a few eps |rad|, under 0.1 e), so it must leave every
// pixel with a coordinate within 0.9 e of a whole number undecided, and
// every entry it decides must be the definition's. A margin cut short lets
// the first through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "swirl/fast/cpu_features.h"
#include "swirl/fast/stored_angle_forms.h"

#ifdef SWIRL_HAVE_MPFR
#include "definition_mpfr.h"
#include "mpfr_number.h"
#endif

namespace swirl {
namespace {

#ifdef SWIRL_HAVE_MPFR

constexpr double kEps = 0x1p-53;

// A stored angle, and the whole number its source's column (centre 160) or
// row (centre 100) is put beside, by the choice of rad. Beside the centre
// itself the cosine (or sine) is tiny and rad small: there the bound is
// nearly all its fixed part 40 eps 200.
struct FarEdge {
  const char* name;
  double ang;
  int centre;
  int edge;
};

constexpr FarEdge kFarEdges[] = {
    {"column 1, ang 2.5", 2.5, 160, 1},
    {"column -1 (off the picture), ang -3", -3.0, 160, -1},
    {"past the last column, ang 0.3 (not reduced)", 0.3, 160, 320},
    {"past the last row, ang 1.2", 1.2, 100, 200},
    {"row 1, ang -1", -1.0, 100, 1},
    {"the 16-bit wrap to column 0, ang 0.1", 0.1, 160, 65536},
    {"the 16-bit wrap to column 0 from below 0, ang 3.1", 3.1, 160, -65536},
    {"past the last column, a strong twist's ang 2^20", 0x1.00001p20, 160, 320},
    {"row 1, ang -2^40", -0x1.23456789p40, 100, 1},
    {"the centre column, cos ang about 9e-13 (|rad| under 3)", 1.570796326794, 160, 160},
    {"the centre row, sin ang about -8e-13 (|rad| under 3)", -3.141592653589, 100, 100},
};

// Where the coordinate is put, in e from the edge: inside the margin, and
// beyond it, where the form decides.
constexpr double kFractions[] = {-3.0, -1.5, -0.85, -0.7, -0.55, -0.4, -0.3, 0.3, 0.4, 0.55, 0.7, 0.85, 1.5, 3.0};

// The far form's bound for the true source offsets tx = rad cos ang and
// ty = rad sin ang.
double far_bound(double rad, double tx, double ty) {
  return 40.0 * kEps * (std::fabs(rad) + 200.0) + kEps * (std::fabs(tx) + std::fabs(ty));
}

// The true offsets rad cos ang and rad sin ang, at 200 bits.
void offsets(double ang, double rad, mpfr_ptr tx, mpfr_ptr ty) {
  Mp a(200);
  mpfr_set_d(a.get(), ang, MPFR_RNDN);
  mpfr_sin_cos(ty, tx, a.get(), MPFR_RNDN);
  mpfr_mul_d(tx, tx, rad, MPFR_RNDN);
  mpfr_mul_d(ty, ty, rad, MPFR_RNDN);
}

// The distance from v to the nearest whole number.
double from_whole(mpfr_ptr v) {
  Mp n(200), d(200);
  mpfr_round(n.get(), v);
  mpfr_sub(d.get(), v, n.get(), MPFR_RNDN);
  return std::fabs(mpfr_get_d(d.get(), MPFR_RNDN));
}

// The rad that puts the coordinate centre + rad f(ang) at edge + k e, f the
// cosine for the column and the sine for the row; e depends on rad, so
// twice.
double rad_for(const FarEdge& c, double k) {
  Mp f(200), t(200), tx(200), ty(200);
  mpfr_set_d(f.get(), c.ang, MPFR_RNDN);
  c.centre == 160 ? mpfr_cos(f.get(), f.get(), MPFR_RNDN) : mpfr_sin(f.get(), f.get(), MPFR_RNDN);
  double rad = 1.0;
  for (int i = 0; i < 2; ++i) {
    offsets(c.ang, rad, tx.get(), ty.get());
    const double e = far_bound(rad, mpfr_get_d(tx.get(), MPFR_RNDN), mpfr_get_d(ty.get(), MPFR_RNDN));
    mpfr_set_d(t.get(), k * e, MPFR_RNDN);
    mpfr_add_si(t.get(), t.get(), c.edge - c.centre, MPFR_RNDN);
    mpfr_div(t.get(), t.get(), f.get(), MPFR_RNDN);
    rad = mpfr_get_d(t.get(), MPFR_RNDN);
  }
  return rad;
}

TEST(StoredFarMargin, LeavesEveryCoordinateWithinTheBoundUndecided) {
  for (const bool avx2 : {false, true}) {
    if (avx2 && !supports(Vectors::avx2)) continue;  // the AVX2 copy needs AVX2
    for (const FarEdge& c : kFarEdges) {
      Batch b{};
      std::vector<double> rads;
      for (const double k : kFractions) {
        rads.push_back(rad_for(c, k));
        b.index[b.count] = b.count;
        b.ang[b.count] = c.ang;
        b.rad[b.count] = rads.back();
        ++b.count;
      }
      Table table{};
      std::vector<int> undecided;
      far_entries(b, avx2, table, undecided);
      std::vector<bool> listed(rads.size(), false);
      for (int i : undecided) listed[static_cast<std::size_t>(i)] = true;
      int inside = 0;   // pixels with a coordinate between e / 4 and 0.9 e of a whole number
      int decided = 0;  // pixels the form decided
      const std::string name = std::string(c.name) + (avx2 ? ", AVX2" : ", plain");
      for (std::size_t i = 0; i < rads.size(); ++i) {
        const double ang = c.ang;
        const double rad = rads[i];
        Mp tx(200), ty(200);
        offsets(ang, rad, tx.get(), ty.get());
        const double e = far_bound(rad, mpfr_get_d(tx.get(), MPFR_RNDN), mpfr_get_d(ty.get(), MPFR_RNDN));
        const double d = std::min(from_whole(tx.get()), from_whole(ty.get())) / e;
        inside += d > 0.25 && d < 0.9;
        const std::string row = name + ", " + std::to_string(kFractions[i]) + " e from the edge (rad " +
                                std::to_string(rad) + ", a coordinate " + std::to_string(d) + " e from a whole number)";
        if (listed[i]) continue;
        ++decided;
        EXPECT_GE(d, 0.9) << row << ": decided, inside the margin";
        const definition::DefinedEntry want = definition::define_entry(ang, rad);
        ASSERT_EQ(want.fault, "") << row;
        EXPECT_EQ(table[i], want.entry) << row << ": decided wrongly";
      }
      EXPECT_GT(inside, 0) << name << ": no coordinate between e / 4 and 0.9 e of a whole number";
      EXPECT_GT(decided, 0) << name << ": nothing decided, nothing held to the definition";
    }
  }
}

#else

TEST(StoredFarMargin, NeedsMpfr) { GTEST_SKIP() << "GNU MPFR (libmpfr-dev) not found: nothing to check against"; }

#endif

}  // namespace
}  // namespace swirl
