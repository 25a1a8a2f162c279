// The huge-offset tier's sharing of sin and cos among a pair's pixels and
// with the pair before: every pixel's values must be bit for bit those of
// its own angle, evaluated alone, whichever pixel they were taken from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "numeric/sin_cos_quick.h"
#include "swirl/fast/pair_values.h"

namespace swirl {
namespace {

struct PairsCase {
  const char* name;
  bool rough;         // whether the pairs are given their rough cosine
  bool finish_first;  // whether the first pair's values are asked for
  std::vector<std::vector<double>> pairs;
};

constexpr double kA = 0x1.3p61, kB = 0x1.7p59, kC = 5.5e17, kD = -3.25e18;

const PairsCase kPairs[] = {
    {"the first pixel takes the pair before's last", true, true, {{kA, kB}, {kB, kC}}},
    {"the first pixel takes the pair before's last, negated", true, true, {{kA, kB}, {-kB, kC}}},
    {"the pair before's last, never finished", true, false, {{kA, kB}, {kB, kC}}},
    {"the pair before's last, without the rough cosine", false, true, {{kA, kB}, {-kB, kC, kD}}},
    {"shared and negated within a pair", true, true, {{kA, kA, -kA, kC}}},
    {"four pixels, the last taken by all of the next pair", true, true, {{kA, kB, kC, kD}, {kD, kD, -kD, -kD}}},
    {"across a pair with no pixel", true, true, {{kA, kB}, {}, {kB, kC}}},
    {"pairs of one pixel", true, true, {{kA}, {-kA}, {kB}, {kB}}},
};

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(PairValues, EachPixelHasItsOwnAnglesValues) {
  for (const PairsCase& row : kPairs) {
    PairValues values;
    for (std::size_t p = 0; p < row.pairs.size(); ++p) {
      const std::vector<double>& ang = row.pairs[p];
      values.reduce(ang.data(), static_cast<int>(ang.size()), row.rough);
      for (int c = 0; c < static_cast<int>(ang.size()); ++c) {
        const double a = ang[static_cast<std::size_t>(c)];
        QuickReduced r;
        quick_reduce(&a, &r, 1);
        if (row.rough) {
          EXPECT_TRUE(same_bits(values.rough(c), rough_cos(r)))
              << row.name << ": pair " << p << ", pixel " << c << ": rough cosine " << values.rough(c) << ", not "
              << rough_cos(r);
        }
        EXPECT_EQ(values.cos_alone(c), quick_cos(r))
            << row.name << ": pair " << p << ", pixel " << c << ": cos alone";
        if (p == 0 && !row.finish_first) continue;
        const QuickSinCos want(a);
        const QuickSinCos got = values.value(c);
        EXPECT_EQ(got.sin, want.sin) << row.name << ": pair " << p << ", pixel " << c << ": sin";
        EXPECT_EQ(got.cos, want.cos) << row.name << ": pair " << p << ", pixel " << c << ": cos";
      }
    }
  }
}

// A slot kept from a pair without the rough cosine holds NaN, which the
// tier reads as showing nothing off the picture.
TEST(PairValues, KeptSlotWithoutRoughCosineShowsNothing) {
  PairValues values;
  const double first[] = {kA, kB};
  values.reduce(first, 2, false);
  const double second[] = {kB, kC};
  values.reduce(second, 2, true);
  EXPECT_TRUE(std::isnan(values.rough(0)));
  const QuickSinCos want(kB);
  EXPECT_EQ(values.value(0).sin, want.sin);
  EXPECT_EQ(values.value(0).cos, want.cos);
}

}  // namespace
}  // namespace swirl
