// The conversions of whole numbers to double through their bits
// (numeric/whole_to_double.h) against the compiler's conversion: each over
// a table of values at the ends of its range, of the sign and of the
// halves.
#include "numeric/whole_to_double.h"

#include <gtest/gtest.h>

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

}  // namespace
