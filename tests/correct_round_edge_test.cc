// The rounding decision of the correctly rounded functions at its edge. At
// each precision (F = 128 and 320 bits after the point) a value is rounded
// only where every value within the allowance 2^-(F - 20) of it rounds
// alike; the proofs bound the evaluation's error far below that. Values
// placed, in exact integer arithmetic (GMP), at a fraction of the allowance
// beside a rounding boundary of the 64-bit format must be handed on to the
// next precision, and values beyond it decided as MPFR rounds them; cos at
// angles whose true value MPFR places as near a midpoint must be handed on
// by the 128-bit try and still come out correctly rounded. An allowance cut
// to a quarter, or made four times wider, fails rows of both tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "numeric/correct_round.h"
#include "numeric/wide_fixed.h"

#ifdef SWIRL_HAVE_MPFR
#include "mpfr_ext.h"
#include "mpfr_number.h"
#endif

namespace swirl {
namespace {

#ifdef SWIRL_HAVE_MPFR

// The allowance of the decision in units of 2^-F, as the proofs' README and
// the opening of correct_round.cc state it: written here, not taken from
// the code, so that a changed allowance shows.
constexpr double kAllowanceUnits = 0x1p20;

// One GMP integer that frees itself.
class Z {
 public:
  Z() { mpz_init(v_); }
  ~Z() { mpz_clear(v_); }
  Z(const Z&) = delete;
  Z& operator=(const Z&) = delete;
  mpz_ptr get() { return v_; }

 private:
  mpz_t v_;
};

void set_u64(mpz_ptr z, std::uint64_t v) { mpz_import(z, 1, -1, sizeof v, 0, 0, &v); }

// The Wide<N> whose value times 2^F is the integer units, |units| < 2^(64 N - 1).
template <int N>
Wide<N> wide_of(mpz_ptr units) {
  Z twos;  // two's complement in 64 N bits
  mpz_set(twos.get(), units);
  if (mpz_sgn(units) < 0) {
    Z power;
    mpz_setbit(power.get(), 64 * N);
    mpz_add(twos.get(), twos.get(), power.get());
  }
  typename Wide<N>::Limbs limbs{};
  std::size_t count = 0;
  mpz_export(limbs.data(), &count, -1, sizeof(std::uint64_t), 0, 0, twos.get());
  EXPECT_LE(count, static_cast<std::size_t>(N));
  return Wide<N>::from_limbs(limbs);
}

enum class Beside { midpoint, value };  // the midpoint above man 2^exp, or that 64-bit value itself

struct DecisionCase {
  const char* name;
  int limbs;  // 3: F = 128; 6: F = 320
  std::uint64_t man;
  int exp;
  Beside beside;
  double allowances;  // how far beyond it v lies, away from zero, in allowances
  bool negative;
  bool decided;
};

constexpr std::uint64_t kBelowOne = ~std::uint64_t{0};  // 1 - 2^-64 with exp -64
constexpr std::uint64_t kOdd = 0xb504f333f9de6485;      // about 0.707 with exp -64
constexpr std::uint64_t kEven = 0xb504f333f9de6484;
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;  // 1 with exp -63, 2^-62 with exp -125

constexpr DecisionCase kDecisions[] = {
    {"F=128, 1 - 2^-65 (the midpoint below 1), 0.9 allowance above", 3, kBelowOne, -64, Beside::midpoint, 0.9, false, false},
    {"F=128, 1 - 2^-65, 0.9 allowance below", 3, kBelowOne, -64, Beside::midpoint, -0.9, false, false},
    {"F=128, 1 - 2^-65, 0.5 allowance below", 3, kBelowOne, -64, Beside::midpoint, -0.5, false, false},
    {"F=128, 1 - 2^-65, 1.1 allowances above: 1", 3, kBelowOne, -64, Beside::midpoint, 1.1, false, true},
    {"F=128, 1 - 2^-65, 1.1 allowances below: 1 - 2^-64", 3, kBelowOne, -64, Beside::midpoint, -1.1, false, true},
    {"F=128, the midpoint itself", 3, kOdd, -64, Beside::midpoint, 0.0, false, false},
    {"F=128, a midpoint above an odd significand, 0.9 below", 3, kOdd, -64, Beside::midpoint, -0.9, false, false},
    {"F=128, a midpoint above an even significand, 0.9 above", 3, kEven, -64, Beside::midpoint, 0.9, false, false},
    {"F=128, a midpoint above an odd significand, 1.1 below", 3, kOdd, -64, Beside::midpoint, -1.1, false, true},
    {"F=128, a midpoint above an even significand, 1.1 above", 3, kEven, -64, Beside::midpoint, 1.1, false, true},
    {"F=128, a negative midpoint, 0.9 beyond", 3, kOdd, -64, Beside::midpoint, 0.9, true, false},
    {"F=128, a negative midpoint, 1.1 beyond", 3, kOdd, -64, Beside::midpoint, 1.1, true, true},
    {"F=128, 0.9 allowance beside a 64-bit value", 3, kOdd, -64, Beside::value, 0.9, false, true},
    {"F=128, 0.9 allowance below 1: rounds up across the power of two", 3, kTop, -63, Beside::value, -0.9, false, true},
    {"F=128, 2^-62 in size: the allowance spans 2^17 last places", 3, kTop, -125, Beside::value, 0.0, false, false},
    {"F=320, 1 - 2^-65, 0.9 allowance above", 6, kBelowOne, -64, Beside::midpoint, 0.9, false, false},
    {"F=320, 1 - 2^-65, 0.9 allowance below", 6, kBelowOne, -64, Beside::midpoint, -0.9, false, false},
    {"F=320, 1 - 2^-65, 1.1 allowances above: 1", 6, kBelowOne, -64, Beside::midpoint, 1.1, false, true},
    {"F=320, a negative midpoint, 0.9 short of it", 6, kOdd, -64, Beside::midpoint, -0.9, true, false},
    {"F=320, a negative midpoint, 1.1 short of it", 6, kOdd, -64, Beside::midpoint, -1.1, true, true},
    {"F=320, 2^-62 in size, a midpoint, 0.9 above", 6, kTop, -125, Beside::midpoint, 0.9, false, false},
    {"F=320, 2^-62 in size, a midpoint, 1.1 below", 6, kTop, -125, Beside::midpoint, -1.1, false, true},
};

template <int N>
void check_decision(const DecisionCase& c) {
  constexpr int kF = Wide<N>::kFraction;
  Z units, offset;
  set_u64(units.get(), c.man);
  int shift = c.exp + kF;
  if (c.beside == Beside::midpoint) {  // (2 man + 1) 2^(exp - 1)
    mpz_mul_2exp(units.get(), units.get(), 1);
    mpz_add_ui(units.get(), units.get(), 1);
    --shift;
  }
  ASSERT_GE(shift, 0) << c.name;
  mpz_mul_2exp(units.get(), units.get(), static_cast<mp_bitcnt_t>(shift));
  mpz_set_si(offset.get(), std::lround(c.allowances * kAllowanceUnits));
  mpz_add(units.get(), units.get(), offset.get());
  if (c.negative) mpz_neg(units.get(), units.get());

  Ext out{};
  const bool decided = cr_decided(wide_of<N>(units.get()), out);
  EXPECT_EQ(decided, c.decided) << c.name;
  if (!decided) return;
  Mp want, got;  // 64 bits: MPFR rounds the value to nearest even
  mpfr_set_z_2exp(want.get(), units.get(), -kF, MPFR_RNDN);
  to_mpfr(out, got.get());
  EXPECT_TRUE(mpfr_equal_p(got.get(), want.get())) << c.name << ": not MPFR's rounding";
}

TEST(CorrectRoundEdge, DecisionBesideRoundingBoundaries) {
  for (const DecisionCase& c : kDecisions) {
    if (c.limbs == 3) {
      check_decision<3>(c);
    } else {
      check_decision<6>(c);
    }
  }
}

// cos a at a = 2^-32 + d 2^-84 (a double): cos a = 1 - a^2/2 + a^4/24 - ...
// = 1 - 2^-65 - d 2^-116 + (under 2^-132), which lies d/256 of the 128-bit
// allowance 2^-108 below the midpoint 1 - 2^-65 between 1 - 2^-64 and 1.
// MPFR checks where each row's value lies; the 128-bit try must hand on
// within the allowance and decide beyond it, the 320-bit one decide every
// row, and cr_cos be MPFR's correctly rounded cos throughout.
struct CosCase {
  const char* name;
  int d;
  double allowances;  // the true cos a above the midpoint, in 128-bit allowances, to 0.01
  bool decided_at_128;
};

constexpr CosCase kCosCases[] = {
    {"d = 230: 0.9 allowance below", 230, -0.898, false},
    {"d = -230: 0.9 allowance above", -230, 0.898, false},
    {"d = 100: 0.39 allowance below", 100, -0.391, false},
    {"d = 1: 2^-116 below", 1, -0.004, false},
    {"d = 0: a^4/24 above", 0, 0.0, false},
    {"d = 282: 1.1 allowances below", 282, -1.102, true},
    {"d = -282: 1.1 allowances above", -282, 1.102, true},
};

TEST(CorrectRoundEdge, CosNearTheMidpointBelowOne) {
  Mp arg(53), exact(400), placed(400), want, got;
  for (const CosCase& c : kCosCases) {
    const double a = 0x1p-32 + c.d * 0x1p-84;
    mpfr_set_d(arg.get(), a, MPFR_RNDN);
    mpfr_cos(exact.get(), arg.get(), MPFR_RNDN);
    mpfr_cos(want.get(), arg.get(), MPFR_RNDN);
    // (cos a - (1 - 2^-65)) 2^108, exact at 400 bits.
    mpfr_sub_ui(placed.get(), exact.get(), 1, MPFR_RNDN);
    mpfr_add_d(placed.get(), placed.get(), 0x1p-65, MPFR_RNDN);
    mpfr_mul_2si(placed.get(), placed.get(), 108, MPFR_RNDN);
    ASSERT_NEAR(mpfr_get_d(placed.get(), MPFR_RNDN), c.allowances, 0.01) << c.name << ": the fixture is not where it says";

    Ext out{};
    const bool decided = cr_sin_cos_at<3>(a, false, out);
    EXPECT_EQ(decided, c.decided_at_128) << c.name;
    if (decided) {
      to_mpfr(out, got.get());
      EXPECT_TRUE(mpfr_equal_p(got.get(), want.get())) << c.name << ": the 128-bit try is not MPFR's cos";
    }
    ASSERT_TRUE(cr_sin_cos_at<6>(a, false, out)) << c.name << ": the 320-bit try hands on";
    to_mpfr(out, got.get());
    EXPECT_TRUE(mpfr_equal_p(got.get(), want.get())) << c.name << ": the 320-bit try is not MPFR's cos";
    to_mpfr(cr_cos(a), got.get());
    EXPECT_TRUE(mpfr_equal_p(got.get(), want.get())) << c.name << ": cr_cos is not MPFR's cos";
  }
}

#else

TEST(CorrectRoundEdge, DecisionBesideRoundingBoundaries) {
  GTEST_SKIP() << "GNU MPFR (libmpfr-dev) was not found at configure time; it is the check of these functions";
}

TEST(CorrectRoundEdge, CosNearTheMidpointBelowOne) {
  GTEST_SKIP() << "GNU MPFR (libmpfr-dev) was not found at configure time; it is the check of these functions";
}

#endif

}  // namespace
}  // namespace swirl
