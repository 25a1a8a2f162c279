// The correctly rounded functions against GNU MPFR, which rounds correctly
// by construction: atan2 and the table of directions at every one of the
// 63,999 pixel directions, the root of every sum of squares a pixel can
// have (and of the whole numbers between), sin and cos at angles of every size (hard
// reductions among them), and the C library's brackets for them, which must
// hold the correctly rounded value each time. The brackets rest on the
// library's measured accuracy, so its worst error here is printed too.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/correct_round.h"
#include "swirl/directions.h"
#include "numeric/library_bracket.h"
#include "swirl/geometry.h"
#include "swirl/pixel_roots.h"

#ifdef SWIRL_HAVE_MPFR
#include "mpfr_ext.h"
#include "mpfr_number.h"
#endif

namespace swirl {
namespace {

#ifdef SWIRL_HAVE_MPFR

// got equals MPFR's value, and the bracket holds it.
::testing::AssertionResult matches(const Ext& got, const Bracket& br, mpfr_ptr want) {
  Mp g, lo, hi;
  to_mpfr(got, g.get());
  to_mpfr(br.lo, lo.get());
  to_mpfr(br.hi, hi.get());
  if (!mpfr_equal_p(g.get(), want)) {
    return ::testing::AssertionFailure() << "got " << mpfr_get_d(g.get(), MPFR_RNDN) << ", MPFR differs in the last bits";
  }
  if (mpfr_cmp(lo.get(), want) > 0 || mpfr_cmp(hi.get(), want) < 0) {
    return ::testing::AssertionFailure() << "the library's bracket misses the correctly rounded value";
  }
  return ::testing::AssertionSuccess();
}

// cr_atan2 and the table of directions at every pixel direction: the
// table's angle within 2^-102 of the true one (MPFR at 300 bits), and its
// 64-bit rounding the correctly rounded atan2.
TEST(CorrectRound, Atan2AtEveryPixelDirection) {
  Mp y, x, want, fine, dd;
  mpfr_set_prec(y.get(), 53);
  mpfr_set_prec(x.get(), 53);
  mpfr_set_prec(fine.get(), 300);
  mpfr_set_prec(dd.get(), 300);
  int library_off = 0;
  for (int oy = -100; oy <= 99; ++oy) {
    for (int ox = -160; ox <= 159; ++ox) {
      if (ox == 0 && oy == 0) continue;
      mpfr_set_si(y.get(), oy, MPFR_RNDN);
      mpfr_set_si(x.get(), ox, MPFR_RNDN);
      mpfr_atan2(want.get(), y.get(), x.get(), MPFR_RNDN);
      mpfr_atan2(fine.get(), y.get(), x.get(), MPFR_RNDN);
      const Ext got = cr_atan2(oy, ox);
      ASSERT_TRUE(matches(got, {got, got}, want.get())) << "atan2(" << oy << ", " << ox << ")";
      const DoubleDouble d = direction(oy, ox);
      ASSERT_TRUE(matches(rounded_direction(d), {got, got}, want.get())) << "direction(" << oy << ", " << ox << ")";
      ASSERT_TRUE(matches(rounded_by_parts(d), {got, got}, want.get())) << "direction(" << oy << ", " << ox << ") by parts";
      mpfr_set_d(dd.get(), d.hi, MPFR_RNDN);
      mpfr_add_d(dd.get(), dd.get(), d.lo, MPFR_RNDN);  // exact at 300 bits
      mpfr_sub(dd.get(), dd.get(), fine.get(), MPFR_RNDN);
      mpfr_abs(dd.get(), dd.get(), MPFR_RNDN);
      ASSERT_LE(mpfr_cmp_ui_2exp(dd.get(), 1, -102), 0) << "direction(" << oy << ", " << ox << ") is too far off";
#ifdef SWIRL_NATIVE_EXT
      library_off += std::atan2(static_cast<long double>(oy), static_cast<long double>(ox)) != got;
#endif
    }
  }
  // For the record: how often the C library's own value is not the correctly rounded one.
  RecordProperty("library_atan2_not_correctly_rounded", library_off);
  std::printf("the C library's atan2 is not correctly rounded at %d of 63999 directions\n", library_off);
}

// The mapping's root, sqrt_ext, at every whole number up to the largest sum
// of squares, 160^2 + 100^2, against MPFR's root rounded to 64 bits: the
// x87 unit's where the build has it, the software format's elsewhere.
TEST(CorrectRound, RootAtEveryPixelSumOfSquares) {
  Mp want;  // 64 bits
  for (int s = 0; s <= 160 * 160 + 100 * 100; ++s) {
    mpfr_set_si(want.get(), s, MPFR_RNDN);
    mpfr_sqrt(want.get(), want.get(), MPFR_RNDN);
    const Ext got = sqrt_ext(s);
    ASSERT_TRUE(matches(got, {got, got}, want.get())) << "sqrt(" << s << ")";
  }
}

// The table of the pixel roots' last bits (swirl/pixel_roots.h), with the
// double root, gives MPFR's 64-bit root at every pixel but the centre.
TEST(CorrectRound, PixelRootsTableAtEveryPixel) {
  Mp want, got;  // 64 bits
  for (int ay = 0; ay <= 100; ++ay) {
    for (int ax = ay == 0 ? 1 : 0; ax <= 160; ++ax) {
      mpfr_set_si(want.get(), ax * ax + ay * ay, MPFR_RNDN);
      mpfr_sqrt(want.get(), want.get(), MPFR_RNDN);
      int exp2 = 0;
      const std::uint64_t man = table_root(ax, ay, exp2);
      mpfr_set_ui_2exp(got.get(), static_cast<unsigned long>(man >> 32), 32, MPFR_RNDN);  // exact: 64 bits
      mpfr_add_ui(got.get(), got.get(), static_cast<unsigned long>(man & 0xFFFFFFFFu), MPFR_RNDN);
      mpfr_mul_2si(got.get(), got.get(), exp2, MPFR_RNDN);
      ASSERT_EQ(mpfr_cmp(got.get(), want.get()), 0) << "ax " << ax << ", ay " << ay;
    }
  }
}

// The directions' rounding by parts is MPFR's 64-bit rounding of hi + lo
// also at the sums that leave hi's binade or fall on a tie, which no pixel
// direction need meet.
TEST(CorrectRound, RoundedByPartsAtTheBinadesEdgesAndTies) {
  struct Case {
    const char* name;
    double hi, lo;
  };
  const Case cases[] = {
      {"a power of two, lo below: the binade below", 1.0, -0x1p-60},
      {"a power of two, a tie in the binade below", 1.0, -0x1.8p-64},
      {"a power of two, half a place below: the tie to it", 1.0, -0x1p-65},
      {"a power of two, a quarter of a place below", 1.0, -0x1p-66},
      {"a negative power of two, lo toward zero", -1.0, 0x1p-60},
      {"the largest significand, a unit up: the carry to 2^64", 0x1.fffffffffffffp0, 0x1p-52},
      {"the largest significand, just under a unit up", 0x1.fffffffffffffp0, 0x1.fffffffffffffp-53},
      {"the largest significand, a unit down", 0x1.fffffffffffffp0, -0x1p-52},
      {"a tie to the even below", 1.0, 0x1p-64},
      {"a tie to the even above", 1.0, 0x1.8p-63},
      {"no lo", 3.0, 0.0},
      {"a subnormal lo", 1.0, 0x1p-1074},
      {"pi, negated", -0x1.921fb54442d18p+1, -0x1.1a62633145c07p-53},
      {"straight right", 0.0, 0.0},
  };
  Mp want;  // 64 bits
  for (const Case& c : cases) {
    mpfr_set_d(want.get(), c.hi, MPFR_RNDN);
    mpfr_add_d(want.get(), want.get(), c.lo, MPFR_RNDN);  // one rounding to 64 bits
    const Ext got = rounded_by_parts({c.hi, c.lo});
    EXPECT_TRUE(matches(got, {got, got}, want.get())) << c.name;
  }
}

std::vector<double> angles() {
  std::vector<double> a = {
      3.141592653589793,     -3.141592653589793,  1.5707963267948966,     0x1p-34, -0x1.0000000000001p-34,
      3.141592653589793 + 5.5 / 400, 0.0037500000000000003, 1e22, 5.3e255, 0x1.fffffffffffffp1023,
      // The double nearest a multiple of pi/2 (a hard reduction: within 2^-61 of one).
      std::ldexp(6381956970095103.0, 797), 7.0, 355.0, 103993.0, 4.7908143109470272e+17 / 1e17};
  // About the multiples of pi/2 where sin or cos is +-1: just inside and
  // just outside the distance within which +-1 is taken as the answer.
  for (double m : {1.5707963267948966, -1.5707963267948966, 3.141592653589793, -3.141592653589793}) {
    for (double d : {0x1p-60, 0x1p-40, 0x1.fffffp-35, 0x1p-34, 0x1.00001p-34, 0x1p-33, 0x1p-30}) {
      a.push_back(m + d);
      a.push_back(m - d);
    }
    a.push_back(std::nextafter(m, 0.0));
  }
  std::mt19937_64 rng(1234);
  std::uniform_real_distribution<double> unit(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-34, 1023);
  for (int i = 0; i < 3000; ++i) {
    const int e = i % 3 == 0 ? exponent(rng) : exponent(rng) % 70;
    const double v = std::ldexp(unit(rng), e);
    a.push_back(rng() & 1 ? v : -v);
  }
  return a;
}

#if LDBL_MANT_DIG >= 64
// The C library's long double sin or cos, as far from the true value (MPFR
// at 192 bits) in units of the last place of a 64-bit significand.
class LibraryError {
 public:
  explicit LibraryError(const char* name) : name_(name) {
    mpfr_set_prec(exact_.get(), 192);
    mpfr_set_prec(got_.get(), 192);
  }

  void add(double a, long double got, int (*fn)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), mpfr_srcptr arg) {
    fn(exact_.get(), arg, MPFR_RNDN);
    if (mpfr_zero_p(exact_.get())) return;
    mpfr_set_ld(got_.get(), got, MPFR_RNDN);
    mpfr_sub(got_.get(), got_.get(), exact_.get(), MPFR_RNDN);
    mpfr_abs(got_.get(), got_.get(), MPFR_RNDN);
    mpfr_mul_2si(got_.get(), got_.get(), 64 - mpfr_get_exp(exact_.get()), MPFR_RNDN);  // in 64-bit units
    const double ulps = mpfr_get_d(got_.get(), MPFR_RNDN);
    if (ulps > worst_) {
      worst_ = ulps;
      at_ = a;
    }
  }

  // For the record: the brackets allow 4 units.
  void report() const {
    std::ostringstream text;
    text << std::setprecision(3) << worst_ << " units in the last place at " << std::hexfloat << at_;
    ::testing::Test::RecordProperty(std::string("library_") + name_ + "_worst_error", text.str());
    std::cout << "the C library's long double " << name_ << " is off by at most " << text.str() << '\n';
  }

 private:
  const char* name_;
  Mp exact_, got_;
  double worst_ = 0.0;
  double at_ = 0.0;
};
#endif

// The correctly rounded values, the brackets that must hold them, and the
// C library's error, which the brackets rest on.
TEST(CorrectRound, SinAndCosAtAnglesOfEverySize) {
  Mp arg, want;
  mpfr_set_prec(arg.get(), 53);
#if LDBL_MANT_DIG >= 64
  LibraryError sin_error("sin"), cos_error("cos");
#endif
  for (double a : angles()) {
    mpfr_set_d(arg.get(), a, MPFR_RNDN);
    mpfr_sin(want.get(), arg.get(), MPFR_RNDN);
    ASSERT_TRUE(matches(cr_sin(a), sin_bracket(a), want.get())) << std::hexfloat << "sin " << a;
    mpfr_cos(want.get(), arg.get(), MPFR_RNDN);
    ASSERT_TRUE(matches(cr_cos(a), cos_bracket(a), want.get())) << std::hexfloat << "cos " << a;
#if LDBL_MANT_DIG >= 64
    sin_error.add(a, std::sin(static_cast<long double>(a)), mpfr_sin, arg.get());
    cos_error.add(a, std::cos(static_cast<long double>(a)), mpfr_cos, arg.get());
#endif
  }
#if LDBL_MANT_DIG >= 64
  sin_error.report();
  cos_error.report();
#endif
}

#else

TEST(CorrectRound, Atan2AtEveryPixelDirection) {
  GTEST_SKIP() << "GNU MPFR (libmpfr-dev) was not found at configure time; it is the check of these functions";
}

TEST(CorrectRound, RootAtEveryPixelSumOfSquares) {
  GTEST_SKIP() << "GNU MPFR (libmpfr-dev) was not found at configure time; it is the check of these functions";
}

TEST(CorrectRound, PixelRootsTableAtEveryPixel) {
  GTEST_SKIP() << "GNU MPFR (libmpfr-dev) was not found at configure time; it is the check of these functions";
}

TEST(CorrectRound, RoundedByPartsAtTheBinadesEdgesAndTies) {
  GTEST_SKIP() << "GNU MPFR (libmpfr-dev) was not found at configure time; it is the check of these functions";
}

TEST(CorrectRound, SinAndCosAtAnglesOfEverySize) {
  GTEST_SKIP() << "GNU MPFR (libmpfr-dev) was not found at configure time; it is the check of these functions";
}

#endif

}  // namespace
}  // namespace swirl
