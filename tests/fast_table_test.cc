// The fast table and the exact mapping against the reference that defines the
// table: for many parameter pairs every entry must agree, and so must the
// fault and the index where it strikes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "swirl/fast/fast_table.h"
#include "swirl/fast/rotation.h"
#include "swirl/fast/stored_angle.h"

namespace swirl {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

::testing::AssertionResult same_outcome(const Params& p, const TableOutcome& got, const Table& got_table,
                                        const TableOutcome& want, const Table& want_table) {
  const auto where = [&] {
    return ::testing::AssertionFailure() << std::hexfloat << "cang " << p.cang << " crad " << p.crad << ": ";
  };
  if (got.fault != want.fault || got.index != want.index) {
    return where() << fault_name(got.fault) << " at " << got.index << ", want " << fault_name(want.fault) << " at "
                   << want.index;
  }
  for (int i = 0; i < want.index; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (got_table[k] != want_table[k]) return where() << "entry " << i << " is " << got_table[k] << ", want " << want_table[k];
  }
  return ::testing::AssertionSuccess();
}

// The fast table against the exact mapping.
void expect_same(const Params& p) {
  Table exact{};
  const TableOutcome e = make_table_exact(p, exact);
  Table fast{};
  const TableOutcome f = make_table(p, fast);
  ASSERT_TRUE(same_outcome(p, f, fast, e, exact));
}

TEST(FastTable, ChosenPairsAgree) {
  const Params cases[] = {
      {400.0, 1.5},          {400.0, -4.0},   // the centre row needs extended precision
      {kInf, 0.0},                            // every coordinate exactly an integer
      {-kInf, 3.0},          {kInf, -1e-16},  // a hair below the integers
      {kInf, 0x1p-40},                        // a hair above
      {kInf, -0.5},          {1e300, -2.0},   // a twist too small to move anything off the integers
      {1e-3, 1.5},                            // a huge twist: |q| far beyond 1
      {-7.25, -0.75},        {1.0, 1000.0},
      {400.0, -188.0},                                 // rad passes through zero and changes sign
      {400.0, 0x1p20},       {-3.0, 2000000.0},        // offsets beyond 2^20
      {400.0, 0x1p30},                                 // the largest offset the rotation tier takes
      {400.0, 0x1p30 + 128.0}, {3.0, -65536.0 - 200.0},  // source columns wrap modulo 2^16
      {200.0, -5e18}, {1000.0, 2.4e18},  // a pair's first angle that of the pair before's last pixel
      {-0.0, 1.5},                                     // faults: the fast path must report the same
      {0.0, kInf},           {1e-310, 1.5},
      {kNaN, 1.5},           {400.0, kNaN},
      {kInf, kInf},          {kInf, 9223372036854775808.0},
      {400.0, 1e300},
  };
  for (const Params& p : cases) expect_same(p);
}

// Every copy of the rotation tier's kernels that this processor runs gives
// the portable copy's table and the same undecided entries, bit for bit;
// the other tests hold the widest copy to the exact mapping.
TEST(FastTable, EveryKernelCopyGivesThePortableTable) {
  const Params cases[] = {
      {400.0, 1.5}, {-7.25, -0.75}, {1e-3, 1.5}, {400.0, -188.0}, {kInf, -1e-16}, {-3.0, 2000000.0},
      {400.0, 0x1p30 + 128.0}, {3.0, -65536.0 - 200.0}, {1.0, 1000.0}, {0.37, 31999.0},
  };
  const struct {
    Vectors vectors;
    const char* name;
  } copies[] = {{Vectors::avx2, "AVX2"}, {Vectors::avx512, "AVX-512"}};
  int compared = 0;
  for (const auto& copy : copies) {
    if (!supports(copy.vectors)) {
      std::printf("the %s copy is not compared: this processor does not run it\n", copy.name);
      continue;
    }
    ++compared;
    for (const Params& p : cases) {
      Table plain{};
      Table wide{};
      std::vector<int> plain_undecided;
      std::vector<int> wide_undecided;
      rotation_tier(p, plain, plain_undecided, Vectors::plain);
      rotation_tier(p, wide, wide_undecided, copy.vectors);
      EXPECT_EQ(wide_undecided, plain_undecided) << copy.name << std::hexfloat << " cang " << p.cang << " crad " << p.crad;
      EXPECT_TRUE(same_outcome(p, {}, wide, {}, plain)) << copy.name;
    }
  }
  if (compared == 0) GTEST_SKIP() << "this processor runs only the portable copy of the kernels";
}

TEST(FastTable, SlowClassesAgreeWithTheReference) {
  // One pair of each kind that defeats the rotation tier, and ties of
  // atan2 + rad / cang (no offset, a huge twist divisor); the reference takes
  // every function value from the wide evaluation.
  const Params cases[] = {
      {kInf, 0.0},   {-kInf, -0.0}, {1e-16, 3.0}, {0.01, 140000.0}, {400.0, 2000000.0},
      {4.7908143109470272e+17, 0.0}, {-3.1e19, -0.0}, {400.0, 1.5},
      // Huge offsets, where every last bit of sin and cos moves a source
      // coordinate: the 128-bit evaluation takes them, the sources on the
      // picture among them (with no twist, those on the axes and near them).
      {400.0, 1e12}, {1e10, 5e18}, {kInf, 9.2e18}, {-kInf, -4.6e18}, {-3e-17, -6.1e18},
  };
  for (const Params& p : cases) {
    Table reference{};
    const TableOutcome r = make_table_reference(p, reference);
    Table exact{};
    EXPECT_TRUE(same_outcome(p, make_table_exact(p, exact), exact, r, reference)) << "exact mapping";
    Table fast{};
    EXPECT_TRUE(same_outcome(p, make_table(p, fast), fast, r, reference)) << "fast table";
  }
}

// The stored-angle tier alone, given every pixel: each entry it decides is the
// exact mapping's. Twists from none to |q| = 2^-20 and past it take the near
// form at its widest angles and the far form on either side of the border.
TEST(FastTable, SecondTierAgreesOnEveryPixel) {
  const Params cases[] = {
      {kInf, 0.0}, {-kInf, -0.0}, {4.7908143109470272e+17, 0.0}, {1e12, 0.5}, {-3e8, -2.5},
      {2e8, 0.0},  {1.9e8, 1.5},  {kInf, -0.5},                   {0.01, 140000.0}, {1e-16, 3.0},
      {400.0, 1.5},
  };
  for (const Params& p : cases) {
    Table exact{};
    ASSERT_EQ(make_table_exact(p, exact).fault, Fault::none);
    Table table{};
    table.fill(0xFFFF);
    std::vector<int> undecided(kEntries);
    for (int i = 0; i < kEntries; ++i) undecided[static_cast<std::size_t>(i)] = i;
    stored_angle_tier(p, table, undecided);
    for (const int i : undecided) table[static_cast<std::size_t>(i)] = exact[static_cast<std::size_t>(i)];
    EXPECT_TRUE(same_outcome(p, {}, table, {}, exact));
    // The near form leaves little but the axes, where sin or cos is tiny.
    EXPECT_LT(undecided.size(), 700u) << std::hexfloat << "cang " << p.cang << " crad " << p.crad;
  }
}

TEST(FastTable, TiesOfHugeTwistDivisorsAgree) {
  std::mt19937_64 rng(16);
  std::uniform_real_distribution<double> decades(16.0, 21.0);
  for (int i = 0; i < 12; ++i) {
    const double cang = (rng() & 1 ? 1.0 : -1.0) * std::pow(10.0, decades(rng));
    expect_same(Params{cang, rng() & 1 ? 0.0 : -0.0});
  }
}

TEST(FastTable, RandomPairsAgree) {
  std::mt19937_64 rng(20261223);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto sign = [&] { return rng() & 1 ? 1.0 : -1.0; };
  for (int i = 0; i < 120; ++i) {
    double cang = sign() * std::pow(10.0, -2.0 + 10.0 * unit(rng));  // 1e-2 to 1e8
    double crad = sign() * std::pow(10.0, -3.0 + 6.0 * unit(rng));   // 1e-3 to 1e3
    switch (i % 6) {
      case 1:
        crad = std::round(crad);
        break;  // integers and halves put
      case 2:
        crad = std::round(crad * 2.0) / 2.0;
        break;  // many coordinates on
      case 3:
        cang = sign() * kInf;
        crad = std::round(crad) - 0x1p-30 * unit(rng);
        break;  // integers
      case 4:
        cang = sign() * 1e12 * (1.0 + unit(rng));
        break;  // nearly no twist
      default:
        break;
    }
    expect_same(Params{cang, crad});
  }
}

}  // namespace
}  // namespace swirl
