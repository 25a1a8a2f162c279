// The stored-angle tier's near form, its two margins seen at their edges,
// every input built from MPFR and never from the program's arithmetic.
// - The coordinate decision: each pixel's true coordinates (rad cos ang +
//   160 and rad sin ang + 100, ang the double the mapping stores) against
//   the bound e = 2^-63 (|rad| + |t| + centre + 1) it is decided by. A
//   coordinate within 0.9 e of a whole number must leave its entry
//   undecided (the form's own error being far below 0.1 e), and every entry
//   decided, by the bound or by the rounding to 64 bits after it, must be
//   the definition's.
// - The rounding to 64 bits: double-doubles at chosen distances from a
//   64-bit rounding boundary, in units of the 2^-90 they are known to;
//   within one unit the rounding is not decided, beyond two it is, and it
//   must then be MPFR's.
// A margin cut to a quarter lets entries through that must stay undecided.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "numeric/ext64.h"
#include "swirl/fast/cpu_features.h"
#include "swirl/fast/stored_angle_forms.h"
#include "swirl/geometry.h"

#ifdef SWIRL_HAVE_MPFR
#include "definition_mpfr.h"
#include "mpfr_number.h"
#endif

namespace swirl {
namespace {

#ifdef SWIRL_HAVE_MPFR

constexpr double kInf = std::numeric_limits<double>::infinity();

// v as the double-double hi + lo, lo rounded (v at 200 bits).
void split(mpfr_ptr v, double& hi, double& lo) {
  Mp rest(200);
  hi = mpfr_get_d(v, MPFR_RNDN);
  mpfr_sub_d(rest.get(), v, hi, MPFR_RNDN);
  lo = mpfr_get_d(rest.get(), MPFR_RNDN);
}

// One pixel as the near form takes it, from MPFR: rad and the stored ang
// as the mapping computes them (each sum and quotient rounded to 64 bits,
// each store to double), the direction and ox / r, oy / r as
// double-doubles, and the true distances of its coordinates from a whole
// number with the bounds they are decided by.
struct Pixel {
  double rad = 0.0, ang = 0.0;
  double theta_hi = 0.0, theta_lo = 0.0, cos_hi = 0.0, cos_lo = 0.0, sin_hi = 0.0, sin_lo = 0.0;
  double q = 0.0;
  double dist[2] = {0.0, 0.0};  // column, row
  double bound[2] = {0.0, 0.0};
};

Pixel pixel_of(int ox, int oy, double cang, double crad) {
  Pixel px;
  Mp r(200), t(200), y(200), x(200), theta(200), c(200), s(200);
  Mp r64(64), a64(64), q64(64), sum64(64);
  mpfr_set_si(t.get(), ox * ox + oy * oy, MPFR_RNDN);
  mpfr_sqrt(r.get(), t.get(), MPFR_RNDN);
  mpfr_sqrt(r64.get(), t.get(), MPFR_RNDN);
  mpfr_add_d(r64.get(), r64.get(), crad, MPFR_RNDN);
  px.rad = mpfr_get_d(r64.get(), MPFR_RNDN);
  mpfr_set_d(q64.get(), px.rad, MPFR_RNDN);
  mpfr_div_d(q64.get(), q64.get(), cang, MPFR_RNDN);  // 0 for an infinite cang
  px.q = mpfr_get_d(q64.get(), MPFR_RNDN);
  mpfr_set_si(y.get(), oy, MPFR_RNDN);
  mpfr_set_si(x.get(), ox, MPFR_RNDN);
  mpfr_atan2(theta.get(), y.get(), x.get(), MPFR_RNDN);
  mpfr_set(a64.get(), theta.get(), MPFR_RNDN);
  mpfr_add(sum64.get(), a64.get(), q64.get(), MPFR_RNDN);
  px.ang = mpfr_get_d(sum64.get(), MPFR_RNDN);
  split(theta.get(), px.theta_hi, px.theta_lo);
  mpfr_div(c.get(), x.get(), r.get(), MPFR_RNDN);
  split(c.get(), px.cos_hi, px.cos_lo);
  mpfr_div(s.get(), y.get(), r.get(), MPFR_RNDN);
  split(s.get(), px.sin_hi, px.sin_lo);
  // The true coordinates from the stored angle.
  mpfr_set_d(t.get(), px.ang, MPFR_RNDN);
  mpfr_sin_cos(s.get(), c.get(), t.get(), MPFR_RNDN);
  const int centre[2] = {kCentreColumn, kCentreRow};
  mpfr_ptr v[2] = {c.get(), s.get()};
  for (int k = 0; k < 2; ++k) {
    mpfr_mul_d(v[k], v[k], px.rad, MPFR_RNDN);
    const double tv = mpfr_get_d(v[k], MPFR_RNDN);
    mpfr_add_si(v[k], v[k], centre[k], MPFR_RNDN);
    mpfr_round(x.get(), v[k]);
    mpfr_sub(v[k], v[k], x.get(), MPFR_RNDN);
    px.dist[k] = std::fabs(mpfr_get_d(v[k], MPFR_RNDN));
    px.bound[k] = 0x1p-63 * (std::fabs(px.rad) + std::fabs(tv) + centre[k] + 1.0);
  }
  return px;
}

struct MarginCase {
  const char* name;
  double cang;
  double crad;
  bool edge;  // whether coordinates between 0.3 e and 0.9 e must occur
};

// With no twist or a weak one the sources lie within about 1e-14 of their
// pixels' own offsets, a few hundred of them within e (about 4e-17) of the
// whole number. One pixel further out, the leftmost pixel of the centre row
// has its source at -1 + 1e-30, which the mapping's rounding takes to -1:
// off the picture, where the true value truncates to column 0. At an offset
// of 2^16 the sources on the axes lie a whole 16-bit wrap out.
constexpr MarginCase kMarginCases[] = {
    {"beside each pixel's own offsets", kInf, 0.0, true},
    {"beside them, a weak twist", 0x1p62, 0.0, true},
    {"beside them, a weak twist the other way", -0x1p62, 0.0, true},
    {"one pixel further out, beside -1", kInf, 1.0, false},
    {"the 16-bit wrap", kInf, 65536.0, false},
};

TEST(NearMargin, LeavesEveryCoordinateWithinTheBoundUndecided) {
  const bool fused_runs = has_avx2_fma();
  for (const MarginCase& mc : kMarginCases) {
    const definition::DefinedTable want = definition::define_table(mc.cang, mc.crad);
    ASSERT_EQ(want.fault, "") << mc.name;
    for (const bool fused : {false, true}) {
      if (fused && !fused_runs) continue;  // the fused copy needs AVX2 and FMA
      const std::string name = std::string(mc.name) + (fused ? ", fused" : ", plain");
      int near = 0;     // pixels with a coordinate within 0.9 e of a whole number
      int inside = 0;   // of which between 0.3 e and 0.9 e
      int decided = 0;  // of which the form decided
      std::string first;
      Batch b;
      std::vector<Pixel> pixels;
      auto run = [&]() {
        Batch coords = b;
        near_coordinates(coords, fused);
        Table table{};
        std::vector<int> undecided;
        Batch entries = b;
        near_entries(entries, fused, table, undecided);
        std::vector<bool> listed(static_cast<std::size_t>(kEntries), false);
        for (int i : undecided) listed[static_cast<std::size_t>(i)] = true;
        for (int i = 0; i < b.count; ++i) {
          const auto index = static_cast<std::size_t>(b.index[i]);
          const int x = entry_column(b.index[i]);
          const int y = entry_row(b.index[i]);
          const Pixel& px = pixels[static_cast<std::size_t>(i)];
          const std::string where = name + ": pixel " + std::to_string(x) + ", " + std::to_string(y);
          if (coords.decided[i]) {
            EXPECT_EQ(entry_of(coords.nx[i], coords.ny[i]), want.entries[index]) << where << " decided wrongly";
          }
          if (!listed[index]) {
            EXPECT_EQ(table[index], want.entries[index]) << where << " rounded wrongly";
          }
          // The nearer of the two coordinates, in units of its bound.
          const double nearer = std::min(px.dist[0] / px.bound[0], px.dist[1] / px.bound[1]);
          if (nearer >= 0.9) continue;
          ++near;
          inside += nearer > 0.3;
          if (coords.decided[i] && decided++ == 0) {
            first = where + ", coordinates " + std::to_string(px.dist[0] / px.bound[0]) + " e and " +
                    std::to_string(px.dist[1] / px.bound[1]) + " e from a whole number";
          }
        }
        b.count = 0;
        pixels.clear();
      };
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          if (is_centre(x, y)) continue;  // it carries an angle
          const Pixel px = pixel_of(x - kCentreColumn, y - kCentreRow, mc.cang, mc.crad);
          ASSERT_LE(std::fabs(px.q), 0x1p-20) << name << ": the near form's twists only";
          const int i = b.count++;
          b.index[i] = entry_index(x, y);
          b.ang[i] = px.ang;
          b.rad[i] = px.rad;
          b.theta_hi[i] = px.theta_hi;
          b.theta_lo[i] = px.theta_lo;
          b.cos_hi[i] = px.cos_hi;
          b.cos_lo[i] = px.cos_lo;
          b.sin_hi[i] = px.sin_hi;
          b.sin_lo[i] = px.sin_lo;
          pixels.push_back(px);
          if (b.count == Batch::kSize) run();
        }
      }
      run();
      EXPECT_EQ(decided, 0) << name << ": " << decided << " of " << near
                            << " pixels with a coordinate within 0.9 e of a whole number decided; the first " << first;
      EXPECT_GT(near, 0) << name << ": no coordinate within 0.9 e of a whole number";
      if (mc.edge) {
        EXPECT_GT(inside, 0) << name << ": no coordinate between 0.3 e and 0.9 e of a whole number (" << near
                             << " nearer)";
      }
    }
  }
}

// The 64-bit value nearest v (at any precision) as an Ext, exactly.
Ext ext_of(mpfr_ptr v) {
  Mp r(64);
  mpfr_set(r.get(), v, MPFR_RNDN);
  mpz_t man;
  mpz_init(man);
  const mpfr_exp_t exp2 = mpfr_get_z_2exp(man, r.get());
  const bool neg = mpz_sgn(man) < 0;
  mpz_abs(man, man);
  std::uint64_t m = 0;
  mpz_export(&m, nullptr, -1, sizeof m, 0, 0, man);
  mpz_clear(man);
  return make_ext(neg, m, static_cast<int>(exp2));
}

struct RoundingCase {
  const char* name;
  double value;   // near a 64-bit boundary is taken: the midpoint above it
  double offset;  // from the boundary, in units of 2^-90
  double lo;      // about the size of the low part
};

// Boundaries at the sizes the near form meets (cos and sin near 1, a half,
// small ones), with the low part normalised (0) and as large as rotated
// leaves it (0.5 2^-40).
constexpr RoundingCase kRoundingCases[] = {
    {"near 1, on the boundary", 0.99, 0.0, 0.0},
    {"near 1, just above", 0.99, 0.875, 0.0},
    {"near 1, just below", 0.99, -0.875, 0.0},
    {"near 1, just above, a large low part", 0.99, 0.875, 0x1p-41},
    {"near 1, just below, a large low part", 0.99, -0.875, -0x1p-41},
    {"a half, negative, just above", -0.5001, 0.875, 0x1p-41},
    {"a half, negative, just below", -0.5001, -0.875, 0.0},
    {"small, just above", 0.003, 0.875, 0.0},
    {"small, just below", 0.003, -0.5, 0x1p-45},
    {"near 1, two and a bit above", 0.99, 2.125, 0x1p-41},
    {"near 1, two and a bit below", 0.99, -2.125, 0.0},
    {"a half, negative, three below", -0.5001, -3.0, -0x1p-41},
    {"small, three above", 0.003, 3.0, 0x1p-45},
};

TEST(NearMargin, RoundsTo64BitsOnlyWhereTheBoundDecides) {
  for (const RoundingCase& rc : kRoundingCases) {
    // The midpoint m between two 64-bit neighbours about value, then
    // v = m + offset 2^-90 as hi + lo with lo about the size asked.
    Mp v(300), step(300), rest(300), end(300);
    mpfr_set_d(v.get(), rc.value, MPFR_RNDN);
    mpfr_prec_round(v.get(), 64, MPFR_RNDN);  // a 64-bit value, its last place 2^(exp - 64)
    const mpfr_exp_t exp2 = mpfr_get_exp(v.get());
    mpfr_prec_round(v.get(), 300, MPFR_RNDN);
    mpfr_set_ui_2exp(step.get(), 1, exp2 - 65, MPFR_RNDN);
    mpfr_add(v.get(), v.get(), step.get(), MPFR_RNDN);  // the midpoint to its neighbour above
    mpfr_set_d(step.get(), rc.offset, MPFR_RNDN);
    mpfr_mul_2si(step.get(), step.get(), -90, MPFR_RNDN);
    mpfr_add(v.get(), v.get(), step.get(), MPFR_RNDN);
    mpfr_sub_d(rest.get(), v.get(), rc.lo, MPFR_RNDN);
    const double hi = mpfr_get_d(rest.get(), MPFR_RNDN);
    mpfr_sub_d(rest.get(), v.get(), hi, MPFR_RNDN);
    const double lo = mpfr_get_d(rest.get(), MPFR_RNDN);
    ASSERT_EQ(mpfr_cmp_d(rest.get(), lo), 0) << rc.name << ": hi + lo is not the value";
    Ext out{};
    const bool rounded = rounded64(hi, lo, out);
    if (std::fabs(rc.offset) < 1.0) {
      EXPECT_FALSE(rounded) << rc.name << ": rounded, though a value within 2^-90 rounds the other way";
      continue;
    }
    ASSERT_TRUE(rounded) << rc.name << ": not rounded, though every value within 2^-89 rounds alike";
    // Every value within 2^-90 of v rounds as the two ends do.
    for (const int sign : {-1, 1}) {
      mpfr_set_si_2exp(step.get(), sign, -90, MPFR_RNDN);
      mpfr_add(end.get(), v.get(), step.get(), MPFR_RNDN);
      EXPECT_TRUE(out == ext_of(end.get())) << rc.name << ": not the rounding of the value " << sign << " 2^-90";
    }
  }
}

#else

TEST(NearMargin, NeedsMpfr) { GTEST_SKIP() << "GNU MPFR (libmpfr-dev) not found: nothing to check against"; }

#endif

}  // namespace
}  // namespace swirl
