// The fast table against the exact reference: for many parameter pairs every
// entry must agree, and so must the fault and the index where it strikes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "table.h"

namespace swirl {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void expect_same(const Params& p) {
  Table exact{};
  Table fast{};
  const TableOutcome e = make_table_exact(p, exact);
  const TableOutcome f = make_table(p, fast);
  const auto where = ::testing::Message() << "cang " << std::hexfloat << p.cang << " crad " << p.crad;
  ASSERT_EQ(f.fault, e.fault) << where;
  ASSERT_EQ(f.index, e.index) << where;
  for (int i = 0; i < e.index; ++i) {
    ASSERT_EQ(fast[static_cast<std::size_t>(i)], exact[static_cast<std::size_t>(i)]) << where << " entry " << i;
  }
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
      {400.0, 0x1p20},                                 // the largest offset the double evaluation takes
      {400.0, 0x1p20 + 1.0}, {3.0, -65536.0 - 200.0},  // source columns wrap modulo 2^16
      {-0.0, 1.5},                                     // faults: the fast path must report the same
      {0.0, kInf},           {1e-310, 1.5},
      {kNaN, 1.5},           {400.0, kNaN},
      {kInf, kInf},          {kInf, 9223372036854775808.0},
      {400.0, 1e300},
  };
  for (const Params& p : cases) expect_same(p);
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
