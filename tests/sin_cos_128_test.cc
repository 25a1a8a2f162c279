// The fixed-point evaluations of sin and cos against GNU MPFR: their
// constants entry by entry; wherever the 128-bit one says a value is known,
// that value is the correctly rounded one, and the 64-bit one lies within
// its bound of the true value, at angles of every size, about the multiples
// of pi/2 and about the steps of the table, and where the true value lies
// close to a rounding midpoint.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "numeric/sin_cos_128.h"
#include "numeric/sin_cos_quick.h"
#include "numeric/sin_steps.h"
#include "swirl/geometry.h"
#include "swirl/quick_coordinate.h"

#ifdef SWIRL_HAVE_MPFR
#include "mpfr_ext.h"
#include "mpfr_number.h"
#endif

namespace swirl {
namespace {

#ifdef SWIRL_HAVE_MPFR

// floor(x 2^126) of MPFR's x, against the two limbs hi, lo.
bool fixed_equals(mpfr_ptr x, std::uint64_t hi, std::uint64_t lo) {
  Mp scaled(400), want(400);
  mpfr_mul_2si(scaled.get(), x, 126, MPFR_RNDN);  // exact
  mpfr_floor(scaled.get(), scaled.get());
  mpfr_set_ui(want.get(), static_cast<unsigned long>(hi >> 32), MPFR_RNDN);
  for (const std::uint64_t part : {hi & 0xFFFFFFFFu, lo >> 32, lo & 0xFFFFFFFFu}) {
    mpfr_mul_2si(want.get(), want.get(), 32, MPFR_RNDN);
    mpfr_add_ui(want.get(), want.get(), static_cast<unsigned long>(part), MPFR_RNDN);
  }
  return mpfr_equal_p(scaled.get(), want.get()) != 0;
}

TEST(SinCos128, ConstantsAreTheirValuesCutOff) {
  Mp pi(400), x(400);
  mpfr_const_pi(pi.get(), MPFR_RNDN);
  mpfr_div_2si(x.get(), pi.get(), 1, MPFR_RNDN);
  EXPECT_TRUE(fixed_equals(x.get(), kHalfPiFixed[0], kHalfPiFixed[1])) << "pi/2";
  for (int k = 0; k <= 128; ++k) {
    mpfr_mul_si(x.get(), pi.get(), k, MPFR_RNDN);
    mpfr_div_2si(x.get(), x.get(), 8, MPFR_RNDN);
    mpfr_sin(x.get(), x.get(), MPFR_RNDN);
    if (k == 0) mpfr_set_zero(x.get(), 1);
    if (k == 128) mpfr_set_ui(x.get(), 1, MPFR_RNDN);
    EXPECT_TRUE(fixed_equals(x.get(), kSinSteps[2 * k], kSinSteps[2 * k + 1])) << "sin(" << k << " pi/256)";
  }
}

struct Tally {
  int values = 0;
  int known = 0;
};

// The quick value approx 2^-62 within units 2^-62 (2^-58 unless told) of
// MPFR's (at 300 bits) f(a).
::testing::AssertionResult within_quick_bound(std::int64_t approx, mpfr_ptr arg, bool sine, double units = 16.0) {
  Mp f(300), diff(300);
  if (sine) {
    mpfr_sin(f.get(), arg, MPFR_RNDN);
  } else {
    mpfr_cos(f.get(), arg, MPFR_RNDN);
  }
  mpfr_set_sj_2exp(diff.get(), approx, -62, MPFR_RNDN);  // exact
  mpfr_sub(diff.get(), diff.get(), f.get(), MPFR_RNDN);
  mpfr_abs(diff.get(), diff.get(), MPFR_RNDN);
  mpfr_mul_2si(diff.get(), diff.get(), 62, MPFR_RNDN);  // exact
  if (mpfr_cmp_d(diff.get(), units) <= 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (sine ? "sin" : "cos") << " is off by " << mpfr_get_d(diff.get(), MPFR_RNDU)
                                       << " 2^-62";
}

// The rough cosine within 2^-51 of MPFR's (at 300 bits) cos a.
::testing::AssertionResult within_rough_bound(double a, mpfr_ptr arg) {
  QuickReduced r;
  quick_reduce(&a, &r, 1);
  Mp f(300), diff(300);
  mpfr_cos(f.get(), arg, MPFR_RNDN);
  mpfr_set_d(diff.get(), rough_cos(r), MPFR_RNDN);  // exact
  mpfr_sub(diff.get(), diff.get(), f.get(), MPFR_RNDN);
  mpfr_abs(diff.get(), diff.get(), MPFR_RNDN);
  if (mpfr_cmp_ui_2exp(diff.get(), 1, -51) <= 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rough cos is off by 2^" << mpfr_get_exp(diff.get()) - 1;
}

// Every value the 128-bit evaluation calls known is MPFR's 64-bit
// rounding, and the quick one is within its bound.
void check(double a, Tally& tally) {
  Mp arg(53), want, got;
  mpfr_set_d(arg.get(), a, MPFR_RNDN);
  const QuickSinCos quick(a);
  EXPECT_TRUE(within_quick_bound(quick.sin, arg.get(), true)) << std::hexfloat << a;
  EXPECT_TRUE(within_quick_bound(quick.cos, arg.get(), false)) << std::hexfloat << a;
  EXPECT_TRUE(within_rough_bound(a, arg.get())) << std::hexfloat << a;
  QuickReduced r;
  quick_reduce(&a, &r, 1);
  EXPECT_TRUE(within_quick_bound(quick_cos(r), arg.get(), false, 6.2)) << std::hexfloat << "cos alone " << a;
  const SinCos64 v(a);
  tally.values += 2;
  Ext value{};
  if (v.sin(value)) {
    ++tally.known;
    mpfr_sin(want.get(), arg.get(), MPFR_RNDN);
    to_mpfr(value, got.get());
    EXPECT_TRUE(mpfr_equal_p(got.get(), want.get())) << std::hexfloat << "sin " << a;
  }
  if (v.cos(value)) {
    ++tally.known;
    mpfr_cos(want.get(), arg.get(), MPFR_RNDN);
    to_mpfr(value, got.get());
    EXPECT_TRUE(mpfr_equal_p(got.get(), want.get())) << std::hexfloat << "cos " << a;
  }
}

// Angles near the reduction's hard places.
TEST(SinCos128, KnownValuesAreCorrectlyRounded) {
  const double kHalfPi = 1.5707963267948966;
  std::vector<double> a = {
      0x1p-34, -0x1p-34, 0x1.fffffffffffffp-35, 0x1.0000000000001p-34, 0.0, -0.0, 1e-300,
      3.141592653589793, -3.141592653589793, kHalfPi, 1e22, 5.3e255, 0x1.fffffffffffffp1023,
      -0x1.fffffffffffffp1023, 0x1p1023, 0x1p62, 0x1p63, 4.6e18, 2.5e9, 2.5e14,
      // The double nearest a multiple of pi/2 (within 2^-61 of one), and the
      // huge angles of strong twists with huge offsets.
      std::ldexp(6381956970095103.0, 797), -6.1e18 / 0.37, 6.1e18 / 3e-17, 5e18 / 1e10, 9.2e18, 1e17 / 400,
      // Where a double-rounded sum of a direction and a quotient may land.
      4.7908143109470272e+17 / 1e17, 7.0, 355.0, 103993.0, 104348.0, 245850922.0, 411557987.0,
      // Either side of the largest angles whose window of 2/pi is looked up
      // (two_over_pi.h) rather than cut at run time.
      0x1.fffffffffffffp115, -0x1.fffffffffffffp115, 0x1p116, 0x1.0000000000001p116};
  // Next to the multiples of pi/2 up to 2^20 of them, and to the steps of
  // the table and the borders between them (k pi/256 and (k + 1/2) pi/256).
  for (int n = -64; n <= 64; ++n) {
    for (const double m : {n * kHalfPi, std::ldexp(n, 20) * kHalfPi}) {
      for (int i = -3; i <= 3; ++i) a.push_back(m + i * std::ldexp(std::fabs(m) + 1.0, -52));
    }
  }
  for (int k = 0; k <= 256; ++k) {
    const double m = k * kHalfPi / 256.0;
    for (const double d : {0.0, 0x1p-50, -0x1p-50, 0x1p-30, -0x1p-30}) {
      a.push_back(m + d);
      a.push_back(4 * kHalfPi + m + d);
    }
  }
  // Random angles of every size.
  std::mt19937_64 rng(19);
  std::uniform_real_distribution<double> unit(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-40, 1023);
  for (int i = 0; i < 20000; ++i) {
    const int e = i % 3 == 0 ? exponent(rng) : exponent(rng) % 70;
    const double v = std::ldexp(unit(rng), e);
    a.push_back(rng() & 1 ? v : -v);
  }
  Tally tally;
  for (const double angle : a) check(angle, tally);
  // The quick evaluation of several angles side by side gives each the
  // value it has alone (which check holds to MPFR).
  for (std::size_t i = 0; i + kQuickBatch <= a.size(); i += 3) {
    QuickSinCos side_by_side[kQuickBatch];
    quick_sin_cos(&a[i], side_by_side, kQuickBatch);
    for (int l = 0; l < kQuickBatch; ++l) {
      const QuickSinCos alone(a[i + static_cast<std::size_t>(l)]);
      ASSERT_EQ(side_by_side[l].sin, alone.sin) << std::hexfloat << a[i + static_cast<std::size_t>(l)];
      ASSERT_EQ(side_by_side[l].cos, alone.cos) << std::hexfloat << a[i + static_cast<std::size_t>(l)];
    }
  }
  // It is of use only if it decides nearly all of them.
  EXPECT_GE(tally.known, tally.values - 40) << tally.values - tally.known << " values not known";
}

// The mapping's source column for an angle and a rad, from MPFR: v the
// 64-bit rounding of cos a, X = RN64(RN64(v rad) + 160), truncated, its low
// 16 bits as a signed number.
int mpfr_column(double a, double rad) {
  Mp v, x, r(53);
  mpfr_set_d(r.get(), a, MPFR_RNDN);
  mpfr_cos(v.get(), r.get(), MPFR_RNDN);
  mpfr_set_d(r.get(), rad, MPFR_RNDN);
  mpfr_mul(x.get(), v.get(), r.get(), MPFR_RNDN);
  mpfr_add_ui(x.get(), x.get(), 160, MPFR_RNDN);
  const auto t = static_cast<std::uint64_t>(mpfr_get_sj(x.get(), MPFR_RNDZ));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(t & 0xFFFF));
}

// An angle whose cosine puts the column at or beside the picture: cos a
// near (t - 160) / rad for a column t from -40 to 360, moved by whole turns
// of 2^16 columns now and then. Where |rad| nears 2^63 this misses, as the
// next double to a moves the column by some 2^10.
double aimed_anywhere(std::mt19937_64& rng, double rad) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double t = -40.0 + 400.0 * unit(rng) + 65536.0 * static_cast<double>(rng() % 5);
  return std::acos(std::fmin(1.0, std::fabs((t - 160.0) / rad))) +
         2.0 * 3.141592653589793 * static_cast<double>(rng() % 1000);
}

// The same for 2^62 <= |rad| < 2^63, by an angle a = delta or pi - delta
// of either sign, where cos a = +-(1 - delta^2/2) and delta is small
// enough that the next double moves the column by far less than one: the
// column R (1 - delta^2/2) + 160, R = +-rad, lies at t modulo 2^16 for
// R delta^2/2 = D, a whole number of 2^16 from |R| modulo 2^16 less
// (160 - t) of R's sign.
double aimed_beyond_2_62(std::mt19937_64& rng, double rad) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double t = std::floor(-40.0 + 400.0 * unit(rng));
  const bool about_pi = rng() & 1;
  const double r = about_pi ? -rad : rad;
  const auto low = static_cast<double>(static_cast<std::uint64_t>(std::fabs(r)) & 0xFFFF);
  const double d = low + 65536.0 * static_cast<double>(1 + rng() % 1000) + (r > 0 ? 160.0 - t : t - 160.0);
  const double delta = std::sqrt(2.0 * d / std::fabs(r));
  const double a = about_pi ? 3.141592653589793 - delta : delta;
  return rng() & 1 ? -a : a;
}

// What a first look shows off the picture is off it, by MPFR's
// reckoning, for its offsets and angles of every size, a third of them
// aimed at the picture; and it settles nearly all of a random angle's up
// to settles_below: the rough cosine from 2^30 to 2^63 (not near the top),
// the cosine alone and its window beyond 2^62.
struct FirstLook {
  const char* name;
  double lowest;  // log2 of the smallest |rad|
  double span;    // log2 of the largest over the smallest
  double settles_below;
  double (*aimed)(std::mt19937_64& rng, double rad);
  bool (*off)(const QuickReduced& r, double rad);
};

const FirstLook kFirstLooks[] = {
    {"rough cosine", 30.0, 33.0, 0x1p50, aimed_anywhere,
     [](const QuickReduced& r, double rad) { return decided_offscreen(rough_cos(r), rad, 160.0, kWidth - 1); }},
    {"cosine alone", 62.0, 1.0, 0x1p63, aimed_beyond_2_62,
     [](const QuickReduced& r, double rad) { return QuickOffscreen(rad, 160, kWidth - 1)(quick_cos(r)); }},
};

TEST(SinCos128, FirstLookShowsOffThePictureOnlyWhatIsOff) {
  for (const FirstLook& look : kFirstLooks) {
    std::mt19937_64 rng(22);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int near = 0, plain = 0, plain_settled = 0;
    for (int i = 0; i < 30000; ++i) {
      const double rad = (rng() & 1 ? 1.0 : -1.0) *
                         std::fmin(std::exp2(look.lowest + look.span * unit(rng)), 0x1p63 - 0x1p12);
      double a = (rng() & 1 ? 1.0 : -1.0) * std::exp2(-40.0 + 110.0 * unit(rng));
      const bool aimed = i % 3 == 0;
      if (aimed) a = look.aimed(rng, rad);
      QuickReduced r;
      quick_reduce(&a, &r, 1);
      const bool off = look.off(r, rad);
      const int column = mpfr_column(a, rad);
      near += column >= -40 && column < kWidth + 40;
      if (off) {
        ASSERT_TRUE(column < 0 || column >= kWidth)
            << look.name << ": " << std::hexfloat << "a " << a << " rad " << rad << ": column " << column;
      }
      if (!aimed && std::fabs(rad) < look.settles_below) {
        ++plain;
        plain_settled += off;
      }
    }
    EXPECT_GT(near, 3000) << look.name << ": too few columns near the picture to test the edges";
    // Of use only if it settles nearly every column of a random angle.
    EXPECT_GT(plain_settled, plain * 97 / 100) << look.name << ": " << plain_settled << " of " << plain;
  }
}

// Angles whose sine or cosine lies within 2^-17 of its unit in the last
// place from a 64-bit rounding midpoint (found with MPFR): the rounding
// there depends on bits far below the first 64.
TEST(SinCos128, NearRoundingMidpoints) {
  const double angles[] = {
      -0x1.a832343c33cd7p+4,  // cos
      -0x1.14e81ed0c9f8ap+21,  // cos
      0x1.cac4093261076p+108,  // sin
      0x1.42b705e7119eep+70,  // sin
      0x1.93bea08f93b82p+63,  // cos
      -0x1.47aa246bf0282p+36,  // cos
      -0x1.02a40689694bbp-9,  // cos
      0x1.1f4fa85a4782p+329,  // cos
      -0x1.96443ef94a90bp+154,  // sin
      -0x1.78a2c4090e6f6p+97,  // sin
      -0x1.95a8b365e41a6p+18,  // sin
      -0x1.0a99b15f5093ep+162,  // sin
  };
  Tally tally;
  for (const double a : angles) check(a, tally);
  EXPECT_EQ(tally.known, tally.values);
}

#else

TEST(SinCos128, NeedsMpfr) { GTEST_SKIP() << "GNU MPFR (libmpfr-dev) not found: nothing to check against"; }

#endif

}  // namespace
}  // namespace swirl
