// The conversions between whole numbers and double through their bits
// (numeric/whole_to_double.h) against the compiler's conversion and the C
// library's floor and nearest: each over a table of values at the ends of
// its range, of the sign and of the halves.
#include "numeric/whole_to_double.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr std::int64_t k51 = std::int64_t{1} << 51;
constexpr std::int64_t k52 = std::int64_t{1} << 52;
constexpr std::int64_t k53 = std::int64_t{1} << 53;

std::string text(std::int64_t v) { return testing::PrintToString(v); }

TEST(WholeToDouble, SmallWholeNumbersExactly) {
  for (const std::int64_t v : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{25600 + 10000}, k51 - 1,
                               -(k51 - 1), std::int64_t{0xFFFFFFFF}, -std::int64_t{0x100000000}}) {
    EXPECT_EQ(swirl::small_whole_to_double(v), static_cast<double>(v)) << text(v);
  }
}

TEST(WholeToDouble, TheBinadeAbove2To52Exactly) {
  for (const std::int64_t v : {k52, k52 + 1, k52 + 0x7FF, k53 - 2, k53 - 1}) {
    EXPECT_EQ(swirl::binade52_to_double(static_cast<std::uint64_t>(v)), static_cast<double>(v)) << text(v);
  }
}

TEST(WholeToDouble, NearestWholeNumberTiesToEven) {
  for (const double t : {0.0, -0.0, 0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 0.49999999999999994, -1e-300, 2047.5, -2048.0,
                         0x1p51 - 0.75, 0x1p51 - 0.5, -(0x1p51 - 0.5)}) {
    EXPECT_EQ(swirl::small_nearest_whole(t), static_cast<std::int64_t>(std::nearbyint(t))) << t;
  }
}

TEST(WholeToDouble, FloorOfSmallValues) {
  for (const double t : {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 1.5, -1.5, 2.5, -2.5, 1e-300, -1e-300, 1024.0 + 0x1p-43,
                         -(1024.0 + 0x1p-43), 0x1p13 - 0x1p-40, 0x1p51 - 0.5, -(0x1p51 - 0.5)}) {
    EXPECT_EQ(swirl::small_floor(t), static_cast<std::int64_t>(std::floor(t))) << t;
  }
}

TEST(WholeToDouble, FloorAroundTwoTo52) {
  for (const double p : {0x1p51, 0x1p51 + 0.5, 0x1p52 - 2, 0x1p52 - 0.5, 0x1p52, 0x1p52 + 1, 0x1p53 - 1, 0x1p53,
                         0x1p53 + 2, 0x1p54 - 2}) {
    EXPECT_EQ(swirl::floor_around_2_52(p), static_cast<std::uint64_t>(std::floor(p))) << p;
  }
}

}  // namespace
